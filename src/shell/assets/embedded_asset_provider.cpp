/*
 * Serves assets from a constant table of brotli streams. A lookup by key decompresses the entry it
 * finds, while enumeration hands out the streams as they are stored, still compressed.
 */
#include "shell/assets/embedded_asset_provider.h"

#include "shell/assets/brotli.h"

namespace velmora::assets {

Status EmbeddedAssetProvider::setup(runtime::App& /*app*/) const { return {}; }

std::optional<std::vector<std::uint8_t>> EmbeddedAssetProvider::get(std::string_view key) const {
  const EmbeddedAsset* entry = find_entry(table_, key);
  if (entry == nullptr) return std::nullopt;
  auto decompressed = brotli_decompress(entry->data);
  // A stream that does not decompress counts as absent.
  if (!decompressed) return std::nullopt;
  return *std::move(decompressed);
}

std::vector<StoredAsset> EmbeddedAssetProvider::iterate() const {
  std::vector<StoredAsset> entries;
  entries.reserve(table_.slots.size());
  // The order is that of the slots, which the key hashes decide, so callers get no sorting by key.
  for (const EmbeddedAsset& entry : table_.slots) entries.push_back({entry.key, entry.data});
  return entries;
}

std::vector<std::string_view> EmbeddedAssetProvider::policy_hashes(
    std::string_view page_key) const {
  std::vector<std::string_view> hashes(table_.global_policy_hashes.begin(),
                                       table_.global_policy_hashes.end());
  // The search goes on after a match, so several records for one page add up; an unknown page gets
  // the global hashes alone.
  for (const PagePolicyHashes& page : table_.page_policy_hashes) {
    if (page.page_key == page_key)
      hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  }
  return hashes;
}

}  // namespace velmora::assets
