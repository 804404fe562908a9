// The embedded asset table: the frontend folder as constant data, every file
// a brotli stream under its key ("/" + path relative to the folder), laid
// out as a perfect-hash table, with the two lists of content-security-policy
// hashes. The record only refers to constants; copying it is cheap.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "shell/assets/perfect_hash.h"

namespace velmora::assets {

struct EmbeddedAsset {
  std::string_view key;
  std::span<const std::uint8_t> data;  // one brotli stream
};

struct PagePolicyHashes {
  std::string_view page_key;
  std::span<const std::string_view> hashes;
};

struct EmbeddedAssetTable {
  std::uint64_t seed = 0;
  std::span<const Displacement> displacements;  // one per bucket
  std::span<const EmbeddedAsset> slots;         // one per key, in slot order
  std::span<const std::string_view> global_policy_hashes;
  std::span<const PagePolicyHashes> page_policy_hashes;
};

// The entry stored under exactly `key` (same length, same bytes), or null.
const EmbeddedAsset* find_entry(const EmbeddedAssetTable& table, std::string_view key);

}  // namespace velmora::assets
