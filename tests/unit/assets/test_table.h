// An asset table laid out in memory, for tests that need tables of their
// own: many keys, several files, or a stream that does not decompress.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/assets/embedded_asset_table.h"

namespace velmora::assets::testing {

struct StoredFile {
  std::string key;
  std::vector<std::uint8_t> data;  // stored as given
};

class TestTable {
 public:
  // Stores `files` as they are. Keys must be distinct.
  explicit TestTable(std::vector<StoredFile> files);
  // Stores each (key, content) as a brotli stream.
  static TestTable compressed(const std::vector<std::pair<std::string, std::string>>& files);

  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;
  TestTable(TestTable&&) = default;

  EmbeddedAssetTable table() const;
  const std::vector<StoredFile>& files() const { return files_; }

 private:
  std::vector<StoredFile> files_;
  std::uint64_t seed_ = 0;
  std::vector<Displacement> displacements_;
  std::vector<EmbeddedAsset> slots_;
};

std::vector<std::uint8_t> bytes_of(std::string_view text);

}  // namespace velmora::assets::testing
