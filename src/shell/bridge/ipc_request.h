// Parsing of IPC scheme POST requests into page requests. A failure carries
// the text the page's error callback receives.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "shell/bridge/page_request.h"
#include "support/expected.h"

namespace velmora::bridge {

// Reads the fields in a fixed order and stops at the first failure: command
// (from the path), content type, invoke key, Origin, callback id, error id,
// body. The body and headers are moved into the page request.
Expected<PageRequest> parse_ipc_request(platform::SchemeRequest request);

// The value of the first header called `name` (compared without regard to
// ASCII case), or nothing.
std::optional<std::string_view> find_header(const platform::SchemeRequest& request,
                                            std::string_view name);

}  // namespace velmora::bridge
