// Names of the custom schemes the shell registers on every web view. The
// asset server, the page bridge and origin classification share them.
#pragma once

#include <string_view>

namespace velmora::shell {

// Serves the embedded frontend at the app-local origin.
inline constexpr std::string_view kAppLocalScheme = "velmora";
// Carries page requests to the host.
inline constexpr std::string_view kIpcScheme = "ipc";

}  // namespace velmora::shell
