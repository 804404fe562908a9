// ASCII classes and case mapping: only ASCII letters and digits count, on
// bytes and code points alike.
#include "support/text/ascii.h"

#include <gtest/gtest.h>

namespace velmora::text {
namespace {

TEST(Ascii, HexDigitsAndTheirNeighbours) {
  // Each probe sits just outside a hex range: '/' and ':' around the digits, '@' and 'G' around A
  // to F, '`' and 'g' around a to f. The byte 0x80 is the first one past ASCII.
  for (const char c : std::string_view("/:@G`g\x80")) {
    EXPECT_FALSE(is_ascii_hex_digit(c)) << c;
    // Going through unsigned char keeps 0x80 as U+0080; where char is signed, a direct cast would
    // sign-extend it to 0xFFFFFF80.
    EXPECT_FALSE(is_ascii_hex_digit(static_cast<char32_t>(static_cast<unsigned char>(c)))) << c;
  }
  EXPECT_FALSE(is_ascii_hex_digit(U'\uFF10'));  // FULLWIDTH DIGIT ZERO
  const std::string_view digits = "0123456789abcdefABCDEF";
  const unsigned values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                             11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    EXPECT_TRUE(is_ascii_hex_digit(digits[i])) << digits[i];
    EXPECT_EQ(hex_value(digits[i]), values[i]) << digits[i];
    EXPECT_EQ(hex_value(static_cast<char32_t>(digits[i])), values[i]) << digits[i];
  }
  // Only the low four bits count: 0x2B gives 0xB, so callers need not mask first.
  EXPECT_EQ(lower_hex_digit(0x2B), 'b');
  EXPECT_EQ(upper_hex_digit(0x2B), 'B');
}

TEST(Ascii, CaseMappingLeavesEverythingButAsciiLetters) {
  EXPECT_EQ(ascii_lowercase("AZaz@[`{09-\xC3\x89"), "azaz@[`{09-\xC3\x89");
  EXPECT_EQ(to_ascii_lower(U'\u00C9'), U'\u00C9');
  EXPECT_EQ(to_ascii_lower(U'Q'), U'q');
  EXPECT_TRUE(ascii_case_insensitive_match("Content-Type", "content-TYPE"));
  EXPECT_FALSE(ascii_case_insensitive_match("Content-Type", "Content-Typ"));
  EXPECT_FALSE(ascii_case_insensitive_match("\xC3\x89", "\xC3\xA9"));  // É and é
  // '@' (0x40) and '`' (0x60) differ only in bit 0x20, just as 'A' and 'a' do, so a comparison
  // that ignores that bit without checking for letters would fail here.
  EXPECT_FALSE(ascii_case_insensitive_match("@", "`"));
}

}  // namespace
}  // namespace velmora::text
