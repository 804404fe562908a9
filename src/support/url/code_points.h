// Code point classes of the Infra and URL standards, on UTF-8 bytes.
#pragma once

#include <string_view>

#include "support/text/ascii.h"

namespace velmora::url::detail {

// https://infra.spec.whatwg.org/#ascii-tab-or-newline
constexpr bool is_ascii_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }
// https://infra.spec.whatwg.org/#c0-control-or-space
constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// True when `s` starts with '%' followed by two ASCII hex digits.
constexpr bool starts_with_percent_encoded_byte(std::string_view s) {
  // The length test comes first so that s[1] and s[2] are never read past the end: "%4" is false,
  // while "%41z" is true because only the first three bytes count.
  return s.size() >= 3 && s[0] == '%' && text::is_ascii_hex_digit(s[1]) &&
         text::is_ascii_hex_digit(s[2]);
}

// https://url.spec.whatwg.org/#forbidden-host-code-point
constexpr bool is_forbidden_host_code_point(char c) {
  // '%' is absent here, so parse_opaque_host lets percent-encoded bytes through; control bytes not
  // listed, such as 0x01, also pass this check and are left to its percent-encoding step.
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
constexpr bool is_forbidden_domain_code_point(char c) {
  // Plain char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and pass for a
  // control below 0x20.
  const auto byte = static_cast<unsigned char>(c);
  // parse_host percent-decodes before this test, so a '%' still present is refused: "%2541"
  // decodes once to "%41" and fails.
  return is_forbidden_host_code_point(c) || byte < 0x20 || c == '%' || byte == 0x7F;
}

// https://url.spec.whatwg.org/#windows-drive-letter
constexpr bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && text::is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
constexpr bool is_normalized_windows_drive_letter(std::string_view s) {
  // Stricter than is_windows_drive_letter: "C:" passes both, "C|" only the other.
  return s.size() == 2 && text::is_ascii_alpha(s[0]) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
constexpr bool starts_with_windows_drive_letter(std::string_view s) {
  // The callee demands exactly two bytes, hence the substr.
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  // Must precede the read of s[2], which does not exist for a bare "C:".
  if (s.size() == 2) return true;
  const char third = s[2];
  // The letter must be a whole path segment: "C:/x" matches, "C:x" does not.
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

}  // namespace velmora::url::detail
