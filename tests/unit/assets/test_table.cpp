/*
 * Builds a small asset table for tests by running the file keys through the perfect hash builder
 * and ordering the assets by the slots it returns. A failed layout or compression is recorded as a
 * test failure, not thrown.
 */
#include "test_table.h"

#include <gtest/gtest.h>

#include "brotli_encode.h"
#include "perfect_hash_builder.h"

namespace velmora::assets::testing {

TestTable::TestTable(std::vector<StoredFile> files) : files_(std::move(files)) {
  std::vector<std::string> keys;
  for (const auto& file : files_) keys.push_back(file.key);
  auto layout = build_perfect_hash(keys);
  if (!layout) {
    ADD_FAILURE() << layout.error().message;
    return;
  }
  seed_ = layout->seed;
  displacements_ = layout->displacements;
  // Each entry is an index into keys, and so into files_, which has the same order: slot_keys {2,
  // 0, 1} puts files_[2] in slot 0.
  for (const std::size_t key : layout->slot_keys) {
    slots_.push_back({files_[key].key, files_[key].data});
  }
}

TestTable TestTable::compressed(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<StoredFile> stored;
  for (const auto& [key, content] : files) {
    auto stream = brotli_compress(bytes_of(content));
    if (!stream) ADD_FAILURE() << key << ": " << stream.error().message;
    stored.push_back({key, stream ? *std::move(stream) : std::vector<std::uint8_t>{}});
  }
  return TestTable(std::move(stored));
}

EmbeddedAssetTable TestTable::table() const { return {seed_, displacements_, slots_, {}, {}}; }

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace velmora::assets::testing
