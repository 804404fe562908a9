// Names of the custom schemes the shell registers on every web view, and
// their security class. The asset server, the page bridge and origin
// classification share them.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace velmora::shell {

// Serves the embedded frontend at the app-local origin.
inline constexpr std::string_view kAppLocalScheme = "velmora";
// Carries page requests to the host.
inline constexpr std::string_view kIpcScheme = "ipc";

// Both schemes are secure, so that the https web application reaches them
// without mixed-content blocking, and CORS-enabled, so that its pages may
// fetch from them (the invoke transport POSTs to the IPC scheme).
inline constexpr platform::SchemeSecurity kSchemeSecurity{.secure = true, .cors_enabled = true};

// The origin pages reach the custom scheme `name` at: "<name>://localhost"
// where the engine serves custom schemes under their own name,
// "http://<name>.localhost" (https with `use_https_scheme`) where it serves
// them under an http host.
inline std::string scheme_origin(platform::CustomSchemeForm form, std::string_view name,
                                 bool use_https_scheme = false) {
  if (form == platform::CustomSchemeForm::kHttpLocalhostHost) {
    return std::string(use_https_scheme ? "https://" : "http://").append(name).append(".localhost");
  }
  return std::string(name).append("://localhost");
}

}  // namespace velmora::shell
