// Percent-encode sets as a byte table, for the parser's per-byte encoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/text/ascii.h"
#include "support/url/url.h"

namespace velmora::url::detail {

// One bit per EncodeSet value: bit n of entry b is set when byte b belongs to
// the set whose enumerator value is n.
extern const std::array<std::uint8_t, 256> kEncodeSetTable;

inline bool in_encode_set(unsigned char byte, EncodeSet set) {
  return ((static_cast<unsigned>(kEncodeSetTable[byte]) >> static_cast<unsigned>(set)) & 1U) != 0;
}

// https://url.spec.whatwg.org/#percent-encode
inline void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  out.push_back('%');
  out.push_back(text::upper_hex_digit(byte >> 4U));
  out.push_back(text::upper_hex_digit(byte));
}

// https://url.spec.whatwg.org/#code-point-percent-encode-after-encoding with
// UTF-8: every byte of a multi-byte code point is in every set, so encoding
// byte by byte gives the same result as encoding code point by code point.
inline void append_utf8_percent_encoded(std::string& out, char c, EncodeSet set) {
  const auto byte = static_cast<unsigned char>(c);
  if (in_encode_set(byte, set)) {
    append_percent_encoded_byte(out, byte);
  } else {
    out.push_back(c);
  }
}

}  // namespace velmora::url::detail
