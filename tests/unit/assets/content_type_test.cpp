#include "shell/assets/content_type.h"

#include <gtest/gtest.h>

#include <string>

#include "test_table.h"

namespace velmora::assets {
namespace {

struct TypeCase {
  std::string path;
  std::string content;
  std::string expected;
};

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, FromSignatureThenExtension) {
  const auto& c = GetParam();
  EXPECT_EQ(content_type(c.path, testing::bytes_of(c.content)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentType,
    ::testing::Values(
        // Every row of the extension table, for content without a signature.
        TypeCase{"a.js", "x", "text/javascript"}, TypeCase{"a.mjs", "x", "text/javascript"},
        TypeCase{"a.css", "x", "text/css"}, TypeCase{"a.less", "x", "text/css"},
        TypeCase{"a.sass", "x", "text/css"}, TypeCase{"a.styl", "x", "text/css"},
        TypeCase{"a.html", "x", "text/html"}, TypeCase{"a.json", "x", "application/json"},
        TypeCase{"a.jsonld", "x", "application/ld+json"}, TypeCase{"a.csv", "x", "text/csv"},
        TypeCase{"a.ico", "x", "image/vnd.microsoft.icon"}, TypeCase{"a.mp4", "x", "video/mp4"},
        TypeCase{"a.bin", "x", "application/octet-stream"},
        TypeCase{"a.rtf", "x", "application/rtf"}, TypeCase{"a.svg", "x", "image/svg+xml"},
        TypeCase{"a.txt", "x", "text/plain"}, TypeCase{"a.unknown", "x", "text/html"},
        TypeCase{"noextension", "x", "text/html"}, TypeCase{"a.", "x", "text/html"},
        TypeCase{"a.JS", "x", "text/html"}, TypeCase{"dir.js/file", "x", "text/html"},
        // A signature wins over the extension, except for ".svg" paths.
        TypeCase{"style.css", "<!DOCTYPE html>", "text/html"},
        TypeCase{"logo.svg", "<!DOCTYPE html>", "image/svg+xml"},
        TypeCase{"logo.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
        TypeCase{"image.txt", "\x89PNG\r\n\x1A\n", "image/png"},
        TypeCase{"feed", "<?xml version='1.0'?>", "text/xml"},
        // "text/plain" from a byte order mark leaves the choice to the extension.
        TypeCase{"a.css", "\xEF\xBB\xBFx", "text/css"},
        TypeCase{"a", "\xEF\xBB\xBFx", "text/html"}));

}  // namespace
}  // namespace velmora::assets
