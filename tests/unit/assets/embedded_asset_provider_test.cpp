#include "shell/assets/embedded_asset_provider.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "test_table.h"

namespace velmora::assets {
namespace {

using testing::bytes_of;
using testing::StoredFile;
using testing::TestTable;

TEST(EmbeddedAssetProvider, GetDecompressesStoredKeysOnly) {
  const TestTable table = TestTable::compressed({{"/index.html", "page"}, {"/a/b.js", ""}});
  const EmbeddedAssetProvider provider(table.table());
  EXPECT_EQ(provider.get("/index.html"), bytes_of("page"));
  EXPECT_EQ(provider.get("/a/b.js"), std::vector<std::uint8_t>{});
  EXPECT_EQ(provider.get("index.html"), std::nullopt);
  EXPECT_EQ(provider.get("/index.htm"), std::nullopt);
  EXPECT_EQ(provider.get(""), std::nullopt);
}

TEST(EmbeddedAssetProvider, StreamsThatDoNotDecompressAreAbsent) {
  const auto good = TestTable::compressed({{"/x", "some text"}}).files()[0].data;
  const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 3);
  std::vector<std::uint8_t> trailing = good;
  trailing.insert(trailing.end(), {0x00, 0x01});
  const TestTable table({StoredFile{"/empty", {}}, StoredFile{"/truncated", truncated},
                         StoredFile{"/trailing", trailing}, StoredFile{"/garbage", bytes_of("??")},
                         StoredFile{"/good", good}});
  const EmbeddedAssetProvider provider(table.table());
  EXPECT_EQ(provider.get("/empty"), std::nullopt);
  EXPECT_EQ(provider.get("/truncated"), std::nullopt);
  EXPECT_EQ(provider.get("/trailing"), std::nullopt);
  EXPECT_EQ(provider.get("/garbage"), std::nullopt);
  EXPECT_EQ(provider.get("/good"), bytes_of("some text"));
}

TEST(EmbeddedAssetProvider, IterateGivesEveryEntryAsStored) {
  const TestTable table = TestTable::compressed({{"/a", "1"}, {"/b", "2"}, {"/c", "3"}});
  const EmbeddedAssetProvider provider(table.table());
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seen;
  for (const auto& entry : provider.iterate()) {
    seen.emplace_back(std::string(entry.key),
                      std::vector<std::uint8_t>(entry.data.begin(), entry.data.end()));
  }
  std::sort(seen.begin(), seen.end());
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> stored;
  for (const auto& file : table.files()) stored.emplace_back(file.key, file.data);
  EXPECT_EQ(seen, stored);
}

TEST(EmbeddedAssetProvider, PolicyHashesAreGlobalThenThePagesOwn) {
  constexpr std::array<std::string_view, 2> kGlobal{"'sha256-g1'", "'sha256-g2'"};
  constexpr std::array<std::string_view, 1> kPage{"'sha256-p'"};
  const std::array<PagePolicyHashes, 1> pages{PagePolicyHashes{"/index.html", kPage}};
  EmbeddedAssetTable table;
  table.global_policy_hashes = kGlobal;
  table.page_policy_hashes = pages;
  const EmbeddedAssetProvider provider(table);
  EXPECT_EQ(provider.policy_hashes("/index.html"),
            (std::vector<std::string_view>{"'sha256-g1'", "'sha256-g2'", "'sha256-p'"}));
  EXPECT_EQ(provider.policy_hashes("/other.html"),
            (std::vector<std::string_view>{"'sha256-g1'", "'sha256-g2'"}));
  EXPECT_EQ(provider.get("/index.html"), std::nullopt);
}

}  // namespace
}  // namespace velmora::assets
