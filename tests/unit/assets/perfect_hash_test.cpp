// The perfect-hash lookup against a linear scan of the same keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "perfect_hash_builder.h"
#include "shell/assets/embedded_asset_table.h"
#include "test_table.h"

namespace velmora::assets {
namespace {

using testing::StoredFile;
using testing::TestTable;

// Keys of 0 to 40 arbitrary bytes, paths among them, all distinct.
std::vector<std::string> random_keys(std::size_t count, std::mt19937_64& random) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> keys;
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  while (keys.size() < count) {
    std::string key = keys.size() % 2 == 0 ? "/assets/" : "";
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) key += static_cast<char>(byte(random));
    if (seen.insert(key).second) keys.push_back(key);
  }
  return keys;
}

// Keys close to a stored one: a byte changed, dropped or added, case flipped.
std::vector<std::string> near_misses(const std::string& key) {
  std::vector<std::string> misses{key + "/", "/" + key, key + '\0', key + "x"};
  if (!key.empty()) {
    misses.push_back(key.substr(0, key.size() - 1));
    misses.push_back(key.substr(1));
    std::string flipped = key;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
    misses.push_back(flipped);
  }
  return misses;
}

const EmbeddedAsset* linear_scan(const EmbeddedAssetTable& table, std::string_view key) {
  for (const auto& entry : table.slots) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

class PerfectHashLookup : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PerfectHashLookup, AgreesWithALinearScan) {
  std::mt19937_64 random(GetParam());
  const std::vector<std::string> keys = random_keys(GetParam(), random);
  std::vector<StoredFile> files;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    files.push_back({keys[i], {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}});
  }
  const TestTable stored(std::move(files));
  const EmbeddedAssetTable table = stored.table();
  ASSERT_EQ(table.slots.size(), keys.size());

  std::vector<std::string> probes = random_keys(2 * keys.size() + 50, random);
  for (const auto& key : keys) {
    probes.push_back(key);
    for (auto& miss : near_misses(key)) probes.push_back(std::move(miss));
  }
  for (const auto& probe : probes) {
    EXPECT_EQ(find_entry(table, probe), linear_scan(table, probe))
        << ::testing::PrintToString(probe);
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const EmbeddedAsset* entry = find_entry(table, keys[i]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->data[0], static_cast<std::uint8_t>(i));
  }
}

INSTANTIATE_TEST_SUITE_P(TableSizes, PerfectHashLookup,
                         ::testing::Values(0, 1, 2, 4, 5, 6, 17, 100, 1000, 5000));

TEST(PerfectHashBuilder, RefusesDuplicateKeys) {
  const std::vector<std::string> keys{"/a", "/b", "/a"};
  const auto layout = build_perfect_hash(keys);
  ASSERT_FALSE(layout);
  EXPECT_EQ(layout.error().message, "duplicate asset key \"/a\"");
}

TEST(PerfectHashBuilder, GivesEveryKeyItsOwnSlot) {
  const std::vector<std::string> keys{"", "/", "/index.html", "/index.htm", "/a/b/c"};
  const auto layout = build_perfect_hash(keys);
  ASSERT_TRUE(layout);
  std::vector<std::size_t> slots = layout->slot_keys;
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(slots, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace velmora::assets
