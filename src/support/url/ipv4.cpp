// IPv4 hosts (https://url.spec.whatwg.org/#concept-ipv4-parser): one to four
// dot-separated numbers in decimal, octal ("0" prefix) or hex ("0x" prefix).
#include <optional>

#include "support/url/code_points.h"
#include "support/url/failure.h"
#include "support/url/ip_address.h"

namespace velmora::url::detail {
namespace {

// Any value above 2^32 - 1 makes the IPv4 parser fail, so numbers saturate
// here instead of growing without bound.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

bool is_radix_digit(char c, unsigned radix) {
  if (radix == 16) return text::is_ascii_hex_digit(c);
  if (radix == 8) return c >= '0' && c <= '7';
  return text::is_ascii_digit(c);
}

// https://url.spec.whatwg.org/#ipv4-number-parser (the validation-error flag
// of the standard is not needed: validation errors are not reported).
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) return std::nullopt;
  // 3.-5. Pick the radix from the prefix.
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // 6. If input is the empty string, then return (0, true).
  if (input.empty()) return 0;
  // 7.-8. Every code point must be a radix-R digit.
  std::uint64_t output = 0;
  for (const char c : input) {
    if (!is_radix_digit(c, radix)) return std::nullopt;
    output = output * radix + text::hex_value(c);
    if (output > kSaturated) output = kSaturated;
  }
  return output;
}

// The last item of a strict split on '.', after dropping one empty last item.
std::string_view last_part(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const std::size_t dot = input.rfind('.');
  return dot == std::string_view::npos ? input : input.substr(dot + 1);
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  const std::string_view last = last_part(input);
  // 5. A non-empty run of ASCII digits ("09" is caught later by the IPv4 parser).
  if (!last.empty()) {
    bool all_digits = true;
    for (const char c : last) all_digits = all_digits && text::is_ascii_digit(c);
    if (all_digits) return true;
  }
  // 6. Or anything the IPv4 number parser accepts, which leaves "0x" + hex digits.
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         parse_ipv4_number(last).has_value();
}

Expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input) {
  // 1.-2. Split on '.', ignoring one trailing empty part.
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part = input.substr(start, dot - start);
    // 4. More than four parts is failure.
    if (count == 4) return failure("IPv4 address has more than four parts");
    // 6.1-6.2 Each part must be an IPv4 number.
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return failure("IPv4 address part \"" + std::string(part) + "\" is not a number");
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // 8. Every part but the last must fit in a byte.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return failure("IPv4 address part is greater than 255");
  }
  // 9. The last part fills the remaining bytes.
  const std::uint64_t last_limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= last_limit) return failure("IPv4 address is out of range");
  // 10.-14. Combine.
  std::uint64_t ipv4 = numbers[count - 1];
  for (std::size_t counter = 0; counter + 1 < count; ++counter) {
    ipv4 += numbers[counter] << (8 * (3 - counter));
  }
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string output;
  output.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    output.append(std::to_string(address >> shift & 0xFFU));
    if (shift != 0) output.push_back('.');
  }
  return output;
}

}  // namespace velmora::url::detail
