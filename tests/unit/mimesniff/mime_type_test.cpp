// The essence of a MIME type, as "parse a MIME type" finds it.
#include "support/mimesniff/mime_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::mimesniff {
namespace {

// An essence of nullopt means that the input does not parse as a MIME type.
struct EssenceCase {
  std::string input;
  std::optional<std::string> essence;
};

TEST(MimeTypeEssence, FollowsTheParsingAlgorithm) {
  // The result is trimmed and lowercased, so "  Application/JSON\t" gives application/json.
  // Parameters are left out, and a broken one does not spoil the type before it. A space inside
  // either part, a non-ASCII byte or a comma is no token character and makes the whole input fail.
  const std::vector<EssenceCase> cases = {
      {"application/json", "application/json"},
      {"  Application/JSON\t", "application/json"},
      {"text/plain;charset=utf-8", "text/plain"},
      {"text/plain ;", "text/plain"},
      {"text/plain; garbage=\"unterminated", "text/plain"},
      {"a+b/c.d", "a+b/c.d"},
      {"", std::nullopt},
      {"json", std::nullopt},
      {"/json", std::nullopt},
      {"text/", std::nullopt},
      {"text /plain", std::nullopt},
      {"text/pl ain", std::nullopt},
      {"t\xC3\xA9xt/plain", std::nullopt},
      {"text/plain,application/json", std::nullopt},
  };
  for (const EssenceCase& c : cases) {
    EXPECT_EQ(mime_type_essence(c.input), c.essence) << c.input;
  }
}

}  // namespace
}  // namespace velmora::mimesniff
