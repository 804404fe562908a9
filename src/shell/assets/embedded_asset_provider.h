// The asset provider over the embedded asset table.
#pragma once

#include "shell/assets/asset_provider.h"
#include "shell/assets/embedded_asset_table.h"

namespace velmora::assets {

class EmbeddedAssetProvider final : public AssetProvider {
 public:
  explicit EmbeddedAssetProvider(EmbeddedAssetTable table) : table_(table) {}

  // Nothing to prepare: the table is constant data.
  Status setup(runtime::App& app) const override;
  // Decompresses the entry into a new buffer on every call.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<StoredAsset> iterate() const override;
  std::vector<std::string_view> policy_hashes(std::string_view page_key) const override;

 private:
  EmbeddedAssetTable table_;
};

}  // namespace velmora::assets
