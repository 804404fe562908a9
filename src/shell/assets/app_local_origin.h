// Addresses at the app-local origin, where the shell serves the embedded
// frontend, and the window origin that the asset server names in its
// Access-Control-Allow-Origin header.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace velmora::assets {

// The address of `path` at the app-local origin in the engine's form:
// "velmora://localhost/<path>" or "http(s)://velmora.localhost/<path>".
std::string app_local_url(platform::CustomSchemeForm form, bool use_https_scheme,
                          std::string_view path);

// The origin of a web view's start address: "null" for a data address or
// an address without a host; for the engine that serves custom schemes as
// "http(s)://<scheme>.localhost", any other scheme than http and https
// becomes that origin; otherwise scheme "://" host, with ":" port when the
// address carries one. An address that does not parse gives "null".
std::string window_origin(std::string_view start_address, platform::CustomSchemeForm form,
                          bool use_https_scheme);

}  // namespace velmora::assets
