// A small asset table for building contexts in tests: one entry, whose
// storage the context must refer to rather than copy.
#pragma once

#include <array>
#include <cstdint>

#include "shell/assets/embedded_asset_table.h"

namespace velmora::context::testing {

inline constexpr std::array<std::uint8_t, 4> kStartPageData = {0x0b, 0x01, 0x80, 0x03};
inline constexpr std::array<assets::EmbeddedAsset, 1> kSlots = {
    assets::EmbeddedAsset{"/index.html", kStartPageData}};
inline constexpr std::array<assets::Displacement, 1> kDisplacements = {};

inline assets::EmbeddedAssetTable test_table() {
  return assets::EmbeddedAssetTable{
      .seed = 0,
      .displacements = kDisplacements,
      .slots = kSlots,
      .global_policy_hashes = {},
      .page_policy_hashes = {},
  };
}

}  // namespace velmora::context::testing
