// What the engine runtime's installer leaves in the registry, read as the
// runtime's maker documents it for programs that check before they start
// the engine.
#pragma once

#include <string_view>

namespace velmora::platform::win32 {

// The runtime's client key below HKLM\SOFTWARE\WOW6432Node (per-machine,
// 64-bit Windows), HKLM\SOFTWARE (per-machine, 32-bit Windows) and
// HKCU\Software (per-user).
inline constexpr std::wstring_view kRuntimeClientKey =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr std::wstring_view kRuntimeVersionValue = L"pv";

// Whether a "pv" value names an installed runtime: a dotted version greater
// than 0.0.0.0. Empty text, "0.0.0.0" and text that is not a version mean
// that none is installed.
bool names_installed_runtime(std::wstring_view version);

}  // namespace velmora::platform::win32
