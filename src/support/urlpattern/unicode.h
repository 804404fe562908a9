// Code point helpers shared by the pattern tokenizer and parsers: the
// algorithms of the URL Pattern Standard index strings by code point, while
// the module's strings are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace velmora::urlpattern {

// Decodes UTF-8 into code points; an ill-formed sequence becomes U+FFFD, as
// when a string is converted to a USVString.
std::u32string decode_utf8(std::string_view input);

// Encodes code points as UTF-8.
std::string encode_utf8(std::u32string_view input);

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point: the
// ECMAScript IdentifierStart (first) or IdentifierPart sets.
bool is_valid_name_code_point(char32_t code_point, bool first);

inline bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace velmora::urlpattern
