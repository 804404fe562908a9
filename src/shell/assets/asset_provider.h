// How the shell reads its frontend: the asset provider of the application
// context. The embedded table is the one implementation in this program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "support/expected.h"

namespace velmora::runtime {
class App;
}

namespace velmora::assets {

// One entry as stored, still compressed.
struct StoredAsset {
  std::string_view key;
  std::span<const std::uint8_t> data;
};

class AssetProvider {
 public:
  virtual ~AssetProvider() = default;

  // Runs once when the application is ready, after its windows exist.
  virtual Status setup(runtime::App& app) const = 0;
  // The file stored under exactly `key`, decompressed; nothing when the key
  // is absent or its data cannot be read.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // Every entry as stored.
  virtual std::vector<StoredAsset> iterate() const = 0;
  // The global content-security-policy hashes, then those of `page_key`.
  virtual std::vector<std::string_view> policy_hashes(std::string_view page_key) const = 0;
};

}  // namespace velmora::assets
