// https://urlpattern.spec.whatwg.org/#tokenizing
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#token-type
enum class TokenType : std::uint8_t {
  kOpen,
  kClose,
  kRegexp,
  kName,
  kChar,
  kEscapedChar,
  kOtherModifier,
  kAsterisk,
  kEnd,
  kInvalidChar,
};

// https://urlpattern.spec.whatwg.org/#token
struct Token {
  TokenType type = TokenType::kInvalidChar;
  std::size_t index = 0;  // code point position of the token in the input
  std::string value;      // UTF-8
};

// https://urlpattern.spec.whatwg.org/#tokenize-policy
enum class TokenizePolicy : std::uint8_t { kStrict, kLenient };

// https://urlpattern.spec.whatwg.org/#tokenize; with the strict policy a
// tokenizing error fails, with the lenient one it becomes an invalid-char token.
Expected<std::vector<Token>, PatternError> tokenize(std::u32string_view input,
                                                    TokenizePolicy policy);

}  // namespace velmora::urlpattern
