#include "shell/assets/asset_key.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::assets {
namespace {

struct KeyCase {
  std::string path;
  std::string expected;
};

class AssetKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AssetKey, Normalises) { EXPECT_EQ(asset_key(GetParam().path), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Table, AssetKey,
                         ::testing::Values(KeyCase{"index.html", "/index.html"},
                                           KeyCase{"/index.html", "/index.html"}, KeyCase{"", "/"},
                                           KeyCase{"/", "/"}, KeyCase{"//", "/"}, KeyCase{".", "/"},
                                           KeyCase{"a//b", "/a/b"}, KeyCase{"a/./b/", "/a/b"},
                                           KeyCase{"a\\b", "/a/b"}, KeyCase{"\\a\\\\b\\", "/a/b"},
                                           KeyCase{"a/../b", "/a/../b"}, KeyCase{"..", "/.."},
                                           KeyCase{"...", "/..."}, KeyCase{".hidden", "/.hidden"},
                                           KeyCase{"a b/\xEF\xBF\xBD", "/a b/\xEF\xBF\xBD"}));

}  // namespace
}  // namespace velmora::assets
