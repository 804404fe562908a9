// Parsing of IPC scheme POST requests into page requests. A failure carries
// the text the page's error callback receives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/bridge/page_request.h"
#include "support/expected.h"

namespace velmora::bridge {

// What an IPC request's address and headers give, its body still unread.
struct IpcHead {
  PageRequest request;  // all but the body
  std::string content_type;
};

// Reads the fields in a fixed order and stops at the first failure: command
// (from the path), content type, invoke key, Origin, callback id, error id,
// and that the content type is one a body can have. The headers are moved
// into the page request; the body is not touched.
Expected<IpcHead> parse_ipc_head(platform::SchemeRequest& request);

// Reads the body, refusing one past the request limits; a body the backend
// left unread is read only as far as the limit.
Expected<std::vector<std::uint8_t>> read_ipc_body(platform::SchemeRequest& request);

// The body by its content type: raw bytes, or a JSON value (empty: an empty
// object) within the depth limit.
Expected<acl::RequestBody> parse_ipc_body(std::string_view content_type,
                                          std::vector<std::uint8_t>&& body);

// Both in turn: the whole request. The body and headers are moved into the
// page request.
Expected<PageRequest> parse_ipc_request(platform::SchemeRequest request);

// The value of the first header called `name` (compared without regard to
// ASCII case), or nothing.
std::optional<std::string_view> find_header(const platform::SchemeRequest& request,
                                            std::string_view name);

}  // namespace velmora::bridge
