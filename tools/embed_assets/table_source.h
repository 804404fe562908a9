// The C++ source of an embedded asset table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "perfect_hash_builder.h"

namespace velmora::assets {

struct CompressedFile {
  std::string key;
  std::vector<std::uint8_t> stream;
};

// A translation unit that defines embedded_asset_table() (see
// shell/assets/embedded_assets.h) over `files` laid out by `layout`, with
// empty policy-hash lists. `origin` names where the files came from.
std::string table_source(const std::vector<CompressedFile>& files, const PerfectHashLayout& layout,
                         const std::string& origin);

}  // namespace velmora::assets
