/*
 * Checks the version parser against two tables: texts it must accept, with the fields each yields,
 * and texts it must refuse, with the exact message. Both tests trace the current text, so a
 * failure names its row. Accepted versions are also printed back and compared with their input.
 */
#include "support/semver/semver.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::semver {
namespace {

struct Accepted {
  std::string text;
  // Major, minor, patch, pre-release, build metadata; the last two come without their '-' or '+'
  // and are empty when absent.
  Version expected;
};

TEST(SemverParse, AcceptsWellFormedVersions) {
  // Leading zeros are kept in build metadata (001) and in a pre-release identifier that has
  // letters (0valid).
  const Accepted cases[] = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha", {1, 2, 3, "alpha", ""}},
      {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
      {"1.2.3-0.3.7", {1, 2, 3, "0.3.7", ""}},
      {"1.2.3-x.7.z.92", {1, 2, 3, "x.7.z.92", ""}},
      {"1.2.3-x-y-z.--", {1, 2, 3, "x-y-z.--", ""}},
      {"1.2.3-alpha.0valid", {1, 2, 3, "alpha.0valid", ""}},
      {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
      {"1.0.0+001", {1, 0, 0, "", "001"}},
      {"1.0.0+21AF26D3----117B344092BD", {1, 0, 0, "", "21AF26D3----117B344092BD"}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse(c.text);
    // Stops the test here, since the next lines dereference the result.
    ASSERT_TRUE(parsed) << parsed.error().message;
    EXPECT_EQ(*parsed, c.expected);
    EXPECT_EQ(to_string(*parsed), c.text);
  }
}

struct Rejected {
  std::string text;
  std::string message;
};

TEST(SemverParse, RejectsMalformedVersionsNamingTheProblem) {
  // 18446744073709551615 is the largest 64-bit unsigned value, so one more is too large. In
  // "1.0.0-+x" the '+' ends the pre-release, which is therefore empty. The é takes two bytes in
  // UTF-8, and the message names just the first, C3.
  const Rejected cases[] = {
      {"", "empty version"},
      {"1", "version 1 lacks a minor version number"},
      {"1.0", "version 1.0 lacks a patch version number"},
      {"1.0.0.0", "version 1.0.0.0 has more than three version numbers"},
      {"01.0.0", "major version number 01 has a leading zero"},
      {"1.00.0", "minor version number 00 has a leading zero"},
      {"1.0.07", "patch version number 07 has a leading zero"},
      {"v1.0.0", "invalid character 'v' in major version number"},
      {" 1.0.0", "invalid character ' ' in major version number"},
      {"1..0", "empty minor version number"},
      {"1.0.", "empty patch version number"},
      {"18446744073709551616.0.0", "major version number 18446744073709551616 is too large"},
      {"1.99999999999999999999.0", "minor version number 99999999999999999999 is too large"},
      {"1.0.0-", "empty pre-release"},
      {"1.0.0+", "empty build metadata"},
      {"1.0.0-+x", "empty pre-release"},
      {"1.0.0-alpha..1", "empty identifier in pre-release"},
      {"1.0.0-alpha.", "empty identifier in pre-release"},
      {"1.0.0+.b", "empty identifier in build metadata"},
      {"1.0.0-01", "numeric pre-release identifier 01 has a leading zero"},
      {"1.0.0-alpha.00", "numeric pre-release identifier 00 has a leading zero"},
      {"1.0.0-alpha_beta", "invalid character '_' in pre-release"},
      {"1.0.0+a+b", "invalid character '+' in build metadata"},
      {"1.0.0-é", "invalid character '\xC3' in pre-release"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse(c.text);
    ASSERT_FALSE(parsed);
    // The whole message is compared, so rewording one in the parser means changing its row.
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

}  // namespace
}  // namespace velmora::semver
