// UTF-8 decoding with replacement, as the WHATWG Encoding Standard defines it.
#pragma once

#include <string>
#include <string_view>

namespace velmora::url::detail {

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom, returned as
// UTF-8 again: every maximal invalid subsequence becomes U+FFFD.
std::string utf8_decode_without_bom(std::string input);

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace velmora::url::detail
