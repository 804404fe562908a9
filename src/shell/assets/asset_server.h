// The asset server: answers every request to the app-local origin from the
// asset provider.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "shell/assets/app_local_origin.h"
#include "shell/assets/asset_provider.h"

namespace velmora::assets {

// The one response to `request_uri`, a request made to the app-local
// scheme in the engine's `form`: status 200 with the file, or status 500
// with "asset not found: " and the path when no candidate key is stored.
// Both carry Access-Control-Allow-Origin = `window_origin` and Content-Type.
platform::SchemeResponse serve(const AssetProvider& assets, std::string_view request_uri,
                               std::string_view window_origin, platform::CustomSchemeForm form);

}  // namespace velmora::assets
