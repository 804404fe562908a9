// IPv4 and IPv6 host parsing and serialisation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/url/url.h"

namespace velmora::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-parser
Expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address);

// https://url.spec.whatwg.org/#concept-ipv6-parser
Expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace velmora::url::detail
