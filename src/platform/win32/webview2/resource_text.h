// The plain texts of the engine's web-resource calls: which of the shell's
// schemes an address reaches, and a response's header block and reason
// phrase. No Windows header; tested everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace velmora::platform::win32::wv2 {

// The address filter that sends every request for `scheme` to the shell,
// in the form "http://<scheme>.localhost/*".
std::string scheme_filter(std::string_view scheme);

// The scheme an address of the form "http://<scheme>.localhost/..." names
// (host compared without case, no user, no port); none for any other.
std::optional<std::string> scheme_of_address(std::string_view address);

// "Name: value" lines joined by CR LF, as the engine takes them.
std::string header_block(const std::vector<Header>& headers);

// The standard reason phrase of a status code; empty for unknown codes.
std::string_view reason_phrase(std::uint16_t status);

}  // namespace velmora::platform::win32::wv2
