// https://url.spec.whatwg.org/#concept-host-parser; hosts are returned in
// their serialised form, so IPv4 and IPv6 addresses come back as text.
#include "support/text/utf8.h"
#include "support/url/code_points.h"
#include "support/url/failure.h"
#include "support/url/ip_address.h"
#include "support/url/percent_encoding.h"

namespace velmora::url {
namespace {

// https://url.spec.whatwg.org/#concept-opaque-host-parser
Expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  // 1. If input contains a forbidden host code point, return failure.
  for (const char c : input) {
    if (detail::is_forbidden_host_code_point(c)) {
      return detail::failure("host \"" + std::string(input) + "\" contains a forbidden code point");
    }
  }
  // 4. Return input, UTF-8 percent-encoded with the C0 control
  // percent-encode set. (2.-3. are validation errors only.)
  return percent_encode(input, EncodeSet::kC0Control);
}

// A domain that the domain parser would return unchanged: lowercase ASCII
// letters, digits, '-' and '.'. Checked first, as most hosts are like this.
bool is_plain_lowercase_domain(std::string_view input) {
  for (const char c : input) {
    if (!(text::is_ascii_lower_alpha(c) || text::is_ascii_digit(c) || c == '-' || c == '.')) {
      return false;
    }
  }
  return true;
}

bool needs_decoding(std::string_view input) {
  for (const char c : input) {
    if (c == '%' || !text::is_ascii(c)) return true;
  }
  return false;
}

}  // namespace

Expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque) {
  // 1. If input starts with "[", it must end with "]", and the result is
  // IPv6 parsing what is between them.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return detail::failure("IPv6 host lacks its ']'");
    auto address = detail::parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return Unexpected(std::move(address).error());
    std::string host = "[";
    host += detail::serialize_ipv6(*address);
    host += ']';
    return host;
  }
  // 2. If isOpaque is true, return the result of opaque-host parsing input.
  if (is_opaque) return parse_opaque_host(input);
  // 3. (Assert: input is not the empty string.) The state machine never
  // passes an empty domain; callers outside it may.
  if (input.empty()) return detail::failure("host is empty");
  // NOTE: the fast path gives the result of steps 5.-9. for the commonest
  // hosts, which are already in their serialised form.
  if (is_plain_lowercase_domain(input) && !detail::ends_in_a_number(input)) {
    return std::string(input);
  }
  // 4. (Validation error only.)
  // 5. Let domain be the UTF-8 decoding without BOM of the percent-decoding
  // of input. NOTE: plain ASCII input decodes to itself, so it skips the
  // copies.
  // 6. Let asciiDomain be the result of the domain parser on domain.
  Expected<std::string, ParseError> ascii_domain =
      needs_decoding(input) ? domain_to_ascii(text::to_well_formed_utf8(percent_decode(input)))
                            : domain_to_ascii(input);
  // 7. If asciiDomain is failure, return failure.
  if (!ascii_domain) return ascii_domain;
  // 8. If asciiDomain ends in a number, return the result of IPv4 parsing it.
  if (detail::ends_in_a_number(*ascii_domain)) {
    auto ipv4 = detail::parse_ipv4(*ascii_domain);
    if (!ipv4) return Unexpected(std::move(ipv4).error());
    return detail::serialize_ipv4(*ipv4);
  }
  // 9. Return asciiDomain.
  return ascii_domain;
}

}  // namespace velmora::url
