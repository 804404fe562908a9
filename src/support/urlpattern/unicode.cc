/*
 * Decodes UTF-8 to code points, encodes them back, and tests code points for use in group names.
 * Decoding has no failure result: malformed input yields U+FFFD and the scan goes on. The three
 * functions share no state, and the name test relies on ICU's property data.
 */
#include "support/urlpattern/unicode.h"

#include "support/url/utf8.h"

#include <unicode/uchar.h>

namespace velmora::urlpattern {

// https://encoding.spec.whatwg.org/#utf-8-decoder
std::u32string decode_utf8(std::string_view input) {
  std::u32string output;
  output.reserve(input.size());
  std::size_t i = 0;
  while (i < input.size()) {
    const auto lead = static_cast<unsigned char>(input[i++]);
    if (lead < 0x80) {
      output.push_back(lead);
      continue;
    }
    std::size_t needed = 0;
    char32_t code_point = 0;
    // These bounds apply to the next trail byte; leads E0, ED, F0 and F4 narrow them to shut out
    // overlong forms, surrogates and values above U+10FFFF. So E0 80 80 gives three U+FFFD, one
    // per byte.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
      code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
      needed = 2;
      code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
      needed = 3;
      code_point = lead & 0x07u;
    } else {
      output.push_back(U'\uFFFD');
      continue;
    }
    bool valid = true;
    for (; needed > 0; --needed) {
      if (i >= input.size()) {
        valid = false;
        break;
      }
      const auto trail = static_cast<unsigned char>(input[i]);
      if (trail < lower || trail > upper) {
        valid = false;  // the byte is not consumed: it starts the next sequence
        break;
      }
      // Only the first trail byte can have narrowed bounds. E2 82 AC builds 0x2, 0x82, then
      // 0x20AC.
      lower = 0x80;
      upper = 0xBF;
      code_point = (code_point << 6) | (trail & 0x3Fu);
      ++i;
    }
    output.push_back(valid ? code_point : U'\uFFFD');
  }
  return output;
}

std::string encode_utf8(std::u32string_view input) {
  std::string output;
  output.reserve(input.size());
  for (char32_t c : input) url::detail::append_utf8(output, c);
  return output;
}

// The test for later positions omits '_' because ID_Continue already contains it.
bool is_valid_name_code_point(char32_t code_point, bool first) {
  const auto c = static_cast<UChar32>(code_point);
  // https://tc39.es/ecma262/#prod-IdentifierStartChar
  if (first) return c == '$' || c == '_' || u_hasBinaryProperty(c, UCHAR_ID_START);
  // https://tc39.es/ecma262/#prod-IdentifierPartChar
  return c == '$' || c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

}  // namespace velmora::urlpattern
