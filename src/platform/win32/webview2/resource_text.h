// The plain texts of the engine's web-resource calls: each scheme's request
// filter, which of the shell's schemes an address reaches, and a response's
// header block and reason phrase. No Windows header; tested everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace velmora::platform::win32::wv2 {

// The address filter that sends every request at the scheme's origin to
// the shell: "<origin>/*".
std::string scheme_filter(const CustomScheme& scheme);

// The scheme whose origin is exactly the address's (as the URL parser
// reads it: scheme and host without case, the port); none when no scheme's
// is, or the address carries a user name or password.
const CustomScheme* scheme_for_address(const std::vector<CustomScheme>& schemes,
                                       std::string_view address);

// "Name: value" lines joined by CR LF, as the engine takes them.
std::string header_block(const std::vector<Header>& headers);

// The standard reason phrase of a status code; for a code without one, the
// name of its class ("Server Error" for 5xx), so that no response the engine
// is given has an empty phrase.
std::string_view reason_phrase(std::uint16_t status);

}  // namespace velmora::platform::win32::wv2
