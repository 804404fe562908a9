/*
 * Checks how pattern strings are split into tokens under the strict and lenient policies. Each
 * table row is decoded from UTF-8 to code points and tokenized; the token types are then folded
 * into a string of letters, so that a whole sequence is compared at once. Token values are
 * compared as well where a row lists them, and a separate test checks the indexes.
 */
#include "support/urlpattern/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text/utf8.h"

namespace velmora::urlpattern {
namespace {

// One letter per token type, to write expectations compactly.
char letter(TokenType type) {
  switch (type) {
    case TokenType::kOpen:
      return '{';
    case TokenType::kClose:
      return '}';
    case TokenType::kRegexp:
      return 'R';
    case TokenType::kName:
      return 'N';
    case TokenType::kChar:
      return 'c';
    case TokenType::kEscapedChar:
      return 'e';
    case TokenType::kOtherModifier:
      return 'm';
    case TokenType::kAsterisk:
      return '*';
    case TokenType::kEnd:
      return '$';
    case TokenType::kInvalidChar:
      return 'x';
  }
  // Reached only if the value is none of the enumerators above. With no default label, compilers
  // can still warn when a new token type lacks a letter.
  return '?';
}

struct TokenCase {
  const char* input;
  TokenizePolicy policy;
  const char* types;                // letters, or nullptr for a failure
  // An empty list means "not checked", not "no values". A list that is given must also cover the
  // end token, whose value is "".
  std::vector<std::string> values;  // of the tokens, when given
};

class Tokenize : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenize, YieldsTokens) {
  const TokenCase& c = GetParam();
  const std::string input = c.input;
  auto tokens = tokenize(text::decode_utf8(input), c.policy);
  // A null types field expects an error, and returning here keeps it from being compared as a
  // string below.
  if (c.types == nullptr) {
    EXPECT_FALSE(tokens.has_value()) << input;
    return;
  }
  ASSERT_TRUE(tokens.has_value()) << input << ": " << tokens.error().message;
  std::string types;
  std::vector<std::string> values;
  for (const Token& token : *tokens) {
    types += letter(token.type);
    values.push_back(token.value);
  }
  EXPECT_EQ(types, c.types) << input;
  if (!c.values.empty()) {
    EXPECT_EQ(values, c.values) << input;
  }
}

constexpr auto kStrict = TokenizePolicy::kStrict;
constexpr auto kLenient = TokenizePolicy::kLenient;

INSTANTIATE_TEST_SUITE_P(
    Table, Tokenize,
    testing::Values(TokenCase{"", kStrict, "$", {""}},
                    TokenCase{"/:id(\\d+)?", kStrict, "cNRm$", {"/", "id", "\\d+", "?", ""}},
                    TokenCase{"{a*}+", kStrict, "{c*}m$", {}},
                    TokenCase{"\\:x", kStrict, "ec$", {":", "x", ""}},
                    TokenCase{":caf\xC3\xA9-", kStrict, "Nc$", {"caf\xC3\xA9", "-", ""}},
                    TokenCase{"((?:a)b)", kStrict, "R$", {"(?:a)b", ""}},
                    // Tokenizing errors: strict fails, lenient yields an invalid-char token.
                    TokenCase{"a\\", kStrict, nullptr, {}},
                    TokenCase{"a\\", kLenient, "cx$", {"a", "\\", ""}},
                    TokenCase{"https://:", kStrict, nullptr, {}},
                    TokenCase{"https://:", kLenient, "cccccxccx$", {}},
                    TokenCase{"(a(b))", kStrict, nullptr, {}},
                    TokenCase{"()", kStrict, nullptr, {}}, TokenCase{"(?a)", kStrict, nullptr, {}},
                    TokenCase{"(a", kLenient, "xc$", {"(", "a", ""}},
                    TokenCase{"(caf\xC3\xA9)", kStrict, nullptr, {}}));

TEST(Tokenize, IndexesCountCodePoints) {
  auto tokens = tokenize(text::decode_utf8("\xC3\xA9:a"), TokenizePolicy::kStrict);
  ASSERT_TRUE(tokens.has_value());
  ASSERT_EQ(tokens->size(), 3u);
  EXPECT_EQ((*tokens)[1].index, 1u);
  // The é is two bytes but one code point, so ':' is at 1, the name token covers 1 and 2, and the
  // end is at 3; counting bytes would give 4.
  EXPECT_EQ((*tokens)[2].index, 3u);
}

}  // namespace
}  // namespace velmora::urlpattern
