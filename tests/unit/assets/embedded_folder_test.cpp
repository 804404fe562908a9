// The embedding tool on a folder of several files in nested folders, read
// back through the table it generated.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/assets/asset_server.h"
#include "shell/assets/embedded_asset_provider.h"
#include "shell/assets/embedded_assets.h"

namespace velmora::assets {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A name with "?", which the table's literals must escape. Windows file
// names cannot hold "?", so a test running there cannot open this file; its
// text is written out here for Windows, and a test on the other systems keeps
// it equal to the file.
const std::string kEscapedNameKey = "/docs/read me \u00fcn\u00ef?.txt";
const std::string kEscapedNameText = "a file whose name needs escaping\n";

// The keys of tests/unit/assets/frontend_fixture, written out by hand.
const std::vector<std::string> kFixtureKeys = {
    "/app/index.html",         "/app/main.js",      "/app/styles/site.css",
    "/assets/bytes.bin",       "/assets/empty.txt", "/assets/logo.svg",
    "/deep/a/b/c/d/page.html", kEscapedNameKey,     "/index.html",
};

Bytes read_fixture_file(const std::string& key) {
  std::ifstream in(std::string(VELMORA_FIXTURE_DIR) + key, std::ios::binary);
  EXPECT_TRUE(in) << key;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes fixture_file(const std::string& key) {
#ifdef _WIN32
  if (key == kEscapedNameKey) return Bytes(kEscapedNameText.begin(), kEscapedNameText.end());
#endif
  return read_fixture_file(key);
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

#ifndef _WIN32
TEST(EmbeddedFolder, WrittenOutTextIsTheFiles) {
  EXPECT_EQ(text(read_fixture_file(kEscapedNameKey)), kEscapedNameText);
}
#endif

TEST(EmbeddedFolder, HoldsEveryFileUnderItsKey) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  std::vector<std::string> keys;
  for (const auto& entry : provider.iterate()) keys.emplace_back(entry.key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, kFixtureKeys);
}

TEST(EmbeddedFolder, GetGivesEachFileByteForByte) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  for (const std::string& key : kFixtureKeys) {
    SCOPED_TRACE(key);
    const auto bytes = provider.get(key);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, fixture_file(key));
  }
  Bytes all_byte_values(256);
  for (std::size_t i = 0; i < all_byte_values.size(); ++i) {
    all_byte_values[i] = static_cast<std::uint8_t>(i);
  }
  EXPECT_EQ(provider.get("/assets/bytes.bin"), all_byte_values);
  EXPECT_EQ(provider.get("/assets/empty.txt"), Bytes{});
}

TEST(EmbeddedFolder, OtherKeysAreAbsent) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  for (const char* key : {"", "/", "/app", "/app/", "app/main.js", "/APP/main.js", "/app\\main.js",
                          "/app/main.j", "/app/main.jsx", "/deep/a/b/c/d", "/index.html/",
                          "/docs/read me uni?.txt", "/docs/read%20me"}) {
    EXPECT_EQ(provider.get(key), std::nullopt) << key;
  }
}

TEST(EmbeddedFolder, AssetServerFindsNestedFilesAndFallsBack) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  struct Case {
    const char* path;
    const char* file;  // the key whose bytes come back
    const char* type;
  };
  const Case cases[] = {
      {"/app/main.js", "/app/main.js", "text/javascript"},
      {"/app/styles/site.css", "/app/styles/site.css", "text/css"},
      {"/app", "/app/index.html", "text/html"},
      {"/app/", "/app/index.html", "text/html"},
      {"/deep/a/b/c/d/page", "/deep/a/b/c/d/page.html", "text/html"},
      {"/deep//a/./b/c/d/page.html?x=1#top", "/deep/a/b/c/d/page.html", "text/html"},
      {"/assets/logo.svg", "/assets/logo.svg", "image/svg+xml"},
      {"/docs/read%20me%20%C3%BCn%C3%AF%3F.txt", "/docs/read me \u00fcn\u00ef?.txt", "text/plain"},
      {"/missing/file.js", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response =
        serve(provider, std::string("http://velmora.localhost") + c.path, "https://app.example",
              platform::CustomSchemeForm::kHttpLocalhostHost);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text(response.body), text(fixture_file(c.file)));
    EXPECT_EQ(response.headers,
              (std::vector<platform::Header>{{"Access-Control-Allow-Origin", "https://app.example"},
                                             {"Content-Type", c.type}}));
  }
}

}  // namespace
}  // namespace velmora::assets
