// UTF-8 decoding as the Encoding Standard's decoder does it: which byte
// sequences are ill-formed, and how many U+FFFD each one becomes.
#include "support/text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::text {
namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u32string code_points;
};

const std::vector<DecodeCase>& decode_cases() {
  static const std::vector<DecodeCase> cases = {
      // Well-formed, at the edges of each length.
      {"empty", "", U""},
      {"NUL and DEL", std::string("\x00\x7F", 2), std::u32string(U"\0\x7F", 2)},
      {"two bytes, lowest and highest", "\xC2\x80\xDF\xBF", U"\u0080\u07FF"},
      {"three bytes, lowest", "\xE0\xA0\x80", U"\u0800"},
      {"three bytes around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000"},
      {"three bytes, highest", "\xEF\xBF\xBF", U"\uFFFF"},
      {"four bytes, lowest and highest", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       U"\U00010000\U0010FFFF"},
      {"a real U+FFFD", "\xEF\xBF\xBD", U"\uFFFD"},
      // Overlong forms: the lead byte or the first continuation is refused,
      // and each refused byte stands alone.
      {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"overlong two bytes with C1", "\xC1\xBF", U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // Surrogates are not scalar values.
      {"lead surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"trail surrogate", "\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},
      // Past U+10FFFF.
      {"U+110000", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead byte F5", "\xF5\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead bytes F8 to FF", "\xF8\xFC\xFE\xFF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // Truncated sequences become one U+FFFD, and the byte that broke them
      // is decoded on its own.
      {"truncated at the end", "a\xE2\x82", U"a\uFFFD"},
      {"truncated four bytes", "\xF0\x9F\x98", U"\uFFFD"},
      {"broken by ASCII",
       "\xE2\x82"
       "a",
       U"\uFFFDa"},
      {"broken by a lead byte", "\xE2\xC3\xA9", U"\uFFFD\u00E9"},
      {"lead byte at the end", "\xC3", U"\uFFFD"},
      // Continuation bytes with no lead.
      {"stray continuations", "\x80\xBF", U"\uFFFD\uFFFD"},
      {"one too many continuations", "\xC3\xA9\xA9", U"\u00E9\uFFFD"},
  };
  return cases;
}

TEST(Utf8, DecodesAsTheEncodingStandardDoes) {
  for (const DecodeCase& c : decode_cases()) {
    EXPECT_EQ(decode_utf8(c.bytes), c.code_points) << c.what;
  }
}

TEST(Utf8, WellFormedUtf8ReplacesTheSameSubsequences) {
  for (const DecodeCase& c : decode_cases()) {
    EXPECT_EQ(to_well_formed_utf8(c.bytes), encode_utf8(c.code_points)) << c.what;
  }
}

TEST(Utf8, EncodesEveryLength) {
  EXPECT_EQ(encode_utf8(U"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(encode_utf8(U"\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
            "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
}

TEST(Utf8, NextCodePointStopsAfterEachSequence) {
  const std::string input =
      "\xC3\xA9\xE2\x82"
      "b";
  std::size_t position = 0;
  EXPECT_EQ(next_code_point(input, position), U'\u00E9');
  EXPECT_EQ(position, 2U);
  EXPECT_EQ(next_code_point(input, position), kReplacementCharacter);
  EXPECT_EQ(position, 4U);
  EXPECT_EQ(next_code_point(input, position), U'b');
  EXPECT_EQ(position, 5U);
}

}  // namespace
}  // namespace velmora::text
