// UTF-8 decoding and encoding. Decoding is the WHATWG Encoding Standard's
// UTF-8 decoder (https://encoding.spec.whatwg.org/#utf-8-decoder): each
// maximal ill-formed subsequence (overlong forms, surrogates, code points
// past U+10FFFF, truncated sequences, stray bytes) becomes one U+FFFD, and a
// byte that breaks a sequence starts the next one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::text {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// The code point that starts at `position` (which must be inside `input`),
// or U+FFFD for an ill-formed sequence; `position` moves past what it took.
char32_t next_code_point(std::string_view input, std::size_t& position);

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom, as code points.
std::u32string decode_utf8(std::string_view input);

// The same decoding encoded as UTF-8 again: well-formed input comes back
// unchanged, and every ill-formed subsequence becomes U+FFFD.
std::string to_well_formed_utf8(std::string input);

// Appends the UTF-8 encoding of a scalar value.
void append_utf8(std::string& out, char32_t code_point);

// https://encoding.spec.whatwg.org/#utf-8-encode
std::string encode_utf8(std::u32string_view input);

}  // namespace velmora::text
