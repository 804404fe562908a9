// The table generated at build time from the frontend folder (the target
// velmora_embedded_assets); the run routine hands it to the context builder.
#pragma once

#include "shell/assets/embedded_asset_table.h"

namespace velmora::assets {

EmbeddedAssetTable embedded_asset_table();

}  // namespace velmora::assets
