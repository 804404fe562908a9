// https://encoding.spec.whatwg.org/#utf-8-decoder
#include "support/url/utf8.h"

#include <cstdint>

namespace velmora::url::detail {

// Decodes UTF-8 byte by byte and re-encodes each finished code point through append_utf8, with
// U+FFFD in place of broken sequences. Between bytes the decoder carries the partial code point,
// the byte counts and the range allowed for the next byte. append_utf8 picks the length from the
// value alone and checks neither surrogates nor the upper limit, so its caller must pass a valid
// code point.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool is_ascii_only(std::string_view input) {
  for (const char c : input) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string utf8_decode_without_bom(std::string input) {
  if (is_ascii_only(input)) return input;

  std::string output;
  output.reserve(input.size());
  char32_t code_point = 0;
  int bytes_seen = 0;
  int bytes_needed = 0;
  std::uint8_t lower_boundary = 0x80;
  std::uint8_t upper_boundary = 0xBF;

  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(input[i]);
    if (bytes_needed == 0) {
      if (byte <= 0x7F) {
        output.push_back(static_cast<char>(byte));
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        bytes_needed = 1;
        code_point = byte & 0x1FU;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // After 0xE0 a byte below 0xA0 would be an overlong form; after 0xED one above 0x9F would
        // give a surrogate.
        if (byte == 0xE0) lower_boundary = 0xA0;
        if (byte == 0xED) upper_boundary = 0x9F;
        bytes_needed = 2;
        code_point = byte & 0xFU;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // These limits keep the result within U+10000 to U+10FFFF.
        if (byte == 0xF0) lower_boundary = 0x90;
        if (byte == 0xF4) upper_boundary = 0x8F;
        bytes_needed = 3;
        code_point = byte & 0x7U;
      } else {
        // Stray continuation bytes land here, as do 0xC0, 0xC1 and 0xF5 upwards, which cannot
        // start a valid sequence.
        output.append(kReplacementCharacter);
      }
      continue;
    }
    if (byte < lower_boundary || byte > upper_boundary) {
      // The byte ends the broken sequence and is then decoded on its own.
      code_point = 0;
      bytes_needed = bytes_seen = 0;
      lower_boundary = 0x80;
      upper_boundary = 0xBF;
      output.append(kReplacementCharacter);
      // Cannot wrap below zero, since a lead byte was consumed before this one. E2 41 gives U+FFFD
      // and then "A".
      --i;
      continue;
    }
    // The narrowed range applies only to the byte right after the lead.
    lower_boundary = 0x80;
    upper_boundary = 0xBF;
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    code_point = code_point << 6 | (byte & 0x3FU);
    if (++bytes_seen == bytes_needed) {
      append_utf8(output, code_point);
      code_point = 0;
      bytes_needed = bytes_seen = 0;
    }
  }
  // Input that ends inside a sequence gets one U+FFFD, however many of its bytes were read.
  if (bytes_needed != 0) output.append(kReplacementCharacter);
  return output;
}

}  // namespace velmora::url::detail
