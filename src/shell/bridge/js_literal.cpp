/*
 * Writes JSON values, strings and bytes as JavaScript expression text. Strings take the JSON path,
 * which also escapes the two Unicode line separators; bytes become a list of decimal numbers and
 * need no escaping.
 */
#include "shell/bridge/js_literal.h"

namespace velmora::bridge {
namespace {

// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR in UTF-8.
constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

std::string escape_separators(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.starts_with(kLineSeparator)) {
      out += "\\u2028";
      // Skips two of the three bytes; the loop's ++i skips the last.
      i += kLineSeparator.size() - 1;
    } else if (rest.starts_with(kParagraphSeparator)) {
      out += "\\u2029";
      i += kParagraphSeparator.size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string js_literal(const nlohmann::json& value) {
  // Non-ASCII text stays raw UTF-8 here, so the separators still need escaping; the replace
  // handler keeps invalid UTF-8 from throwing.
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Both separators start with 0xE2; most texts have none and skip the copy.
  if (text.find('\xE2') == std::string::npos) return text;
  return escape_separators(std::move(text));
}

std::string js_string_literal(std::string_view text) { return js_literal(nlohmann::json(text)); }

// Bytes 1 and 255 give "new Uint8Array([1,255]).buffer"; an empty span gives an empty buffer.
std::string js_array_buffer_literal(std::span<const std::uint8_t> bytes) {
  std::string out = "new Uint8Array([";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ',';
    out += std::to_string(bytes[i]);
  }
  out += "]).buffer";
  return out;
}

}  // namespace velmora::bridge
