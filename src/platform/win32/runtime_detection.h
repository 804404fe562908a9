// Whether the engine runtime is installed, as its maker documents the check
// for programs that look before they start the engine.
#pragma once

namespace velmora::platform::win32 {

// Reads the runtime's version ("pv") from the per-machine key (32-bit
// registry view of 64-bit Windows) and the per-user key; installed when
// either names a version above 0.0.0.0.
bool engine_runtime_installed();

}  // namespace velmora::platform::win32
