#include "shell/assets/embedded_asset_table.h"

namespace velmora::assets {

const EmbeddedAsset* find_entry(const EmbeddedAssetTable& table, std::string_view key) {
  if (table.slots.empty() || table.displacements.empty()) return nullptr;
  const KeyHash hash = hash_key(key, table.seed);
  const Displacement displacement =
      table.displacements[bucket_of(hash, table.displacements.size())];
  const EmbeddedAsset& candidate = table.slots[slot_of(hash, displacement, table.slots.size())];
  // The slot of a key that was not stored holds some other key.
  return candidate.key == key ? &candidate : nullptr;
}

}  // namespace velmora::assets
