// ASCII code point classes and case mapping of the Infra Standard
// (https://infra.spec.whatwg.org/#code-points), for UTF-8 bytes (char) and
// code points (char32_t) alike: no byte of a multi-byte UTF-8 sequence is
// ASCII, so a byte-wise test gives the code point's answer.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace velmora::text {

template <typename C>
concept CodeUnit = std::same_as<C, char> || std::same_as<C, char32_t>;

template <CodeUnit C>
constexpr bool is_ascii(C c) {
  if constexpr (std::same_as<C, char>) {
    return static_cast<unsigned char>(c) < 0x80;
  } else {
    return c < 0x80;
  }
}

template <CodeUnit C>
constexpr bool is_ascii_digit(C c) {
  return c >= C('0') && c <= C('9');
}

template <CodeUnit C>
constexpr bool is_ascii_upper_alpha(C c) {
  return c >= C('A') && c <= C('Z');
}

template <CodeUnit C>
constexpr bool is_ascii_lower_alpha(C c) {
  return c >= C('a') && c <= C('z');
}

template <CodeUnit C>
constexpr bool is_ascii_alpha(C c) {
  return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}

template <CodeUnit C>
constexpr bool is_ascii_alphanumeric(C c) {
  return is_ascii_digit(c) || is_ascii_alpha(c);
}

template <CodeUnit C>
constexpr bool is_ascii_hex_digit(C c) {
  return is_ascii_digit(c) || (c >= C('a') && c <= C('f')) || (c >= C('A') && c <= C('F'));
}

template <CodeUnit C>
constexpr C to_ascii_lower(C c) {
  return is_ascii_upper_alpha(c) ? static_cast<C>(c + 0x20) : c;
}

// Value of an ASCII hex digit; the caller checks is_ascii_hex_digit first.
template <CodeUnit C>
constexpr unsigned hex_value(C c) {
  if (is_ascii_digit(c)) return static_cast<unsigned>(c - C('0'));
  return static_cast<unsigned>(to_ascii_lower(c) - C('a')) + 10;
}

// The ASCII hex digit for the low four bits of `value`.
constexpr char lower_hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xFU]; }
constexpr char upper_hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xFU]; }

// https://infra.spec.whatwg.org/#ascii-lowercase
inline std::string ascii_lowercase(std::string_view input) {
  std::string out(input);
  for (char& c : out) c = to_ascii_lower(c);
  return out;
}

// https://infra.spec.whatwg.org/#ascii-case-insensitive
constexpr bool ascii_case_insensitive_match(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace velmora::text
