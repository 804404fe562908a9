/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. Both decoding
 * loops rest on next_code_point, which consumes at least one byte per call, so they end even on
 * malformed input. append_utf8 is the matching encoder, used for whole strings and for writing
 * replacement characters during repair.
 */
#include "support/text/utf8.h"

#include "support/text/ascii.h"

namespace velmora::text {

char32_t next_code_point(std::string_view input, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(input[position++]);
  if (lead < 0x80) return lead;
  // The lead byte fixes how many continuation bytes follow and, for E0, ED,
  // F0 and F4, a narrower range for the first of them: that rules out
  // overlong forms, surrogates and code points past U+10FFFF.
  std::size_t needed = 0;
  char32_t code_point = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  // C0 and C1 could only start overlong forms of ASCII, so they fall to the last branch with stray
  // continuation bytes and F5 to FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    code_point = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    code_point = lead & 0x07U;
  } else {
    return kReplacementCharacter;
  }
  for (; needed > 0; --needed) {
    if (position == input.size()) return kReplacementCharacter;
    const auto trail = static_cast<unsigned char>(input[position]);
    // A byte out of range is not taken: it starts the next code point.
    if (trail < lower || trail > upper) return kReplacementCharacter;
    // The narrowed range applies to the first continuation byte only.
    lower = 0x80;
    upper = 0xBF;
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    code_point = code_point << 6 | (trail & 0x3FU);
    ++position;
  }
  return code_point;
}

std::u32string decode_utf8(std::string_view input) {
  std::u32string output;
  // Each code point takes at least one byte, so this capacity always suffices.
  output.reserve(input.size());
  for (std::size_t position = 0; position < input.size();) {
    output.push_back(next_code_point(input, position));
  }
  return output;
}

std::string to_well_formed_utf8(std::string input) {
  std::size_t position = 0;
  while (position < input.size() && is_ascii(input[position])) ++position;
  if (position == input.size()) return input;

  std::string output(input, 0, position);
  // Only a starting size: a stray byte grows into the three bytes of U+FFFD.
  output.reserve(input.size());
  while (position < input.size()) {
    const std::size_t start = position;
    const char32_t code_point = next_code_point(input, position);
    // A genuine U+FFFD in the input also lands here and is written back as the same bytes.
    if (code_point == kReplacementCharacter) {
      append_utf8(output, code_point);
    } else {
      output.append(input, start, position - start);
    }
  }
  return output;
}

// Branches on magnitude alone, so the caller must rule out surrogates and values past U+10FFFF.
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
    // U+1F600 becomes F0 9F 98 80.
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view input) {
  std::string output;
  // Exact for ASCII; other text makes the string grow.
  output.reserve(input.size());
  for (const char32_t c : input) append_utf8(output, c);
  return output;
}

}  // namespace velmora::text
