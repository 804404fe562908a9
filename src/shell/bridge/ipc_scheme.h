// The IPC scheme's request handler.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "shell/bridge/bridge_host.h"

namespace velmora::bridge {

inline constexpr std::string_view kMethodNotAllowedText = "only POST and OPTIONS are allowed";
inline constexpr std::string_view kNoWebViewText = "failed to acquire webview reference";

// Answers preflights, refuses other methods than POST, parses a POST and
// passes it on; the reply comes back as this request's response. A request
// with a wrong invoke key is never answered, and its body is never read.
// Returns the number of body bytes read.
std::size_t handle_ipc_scheme(const BridgeHost& host, platform::SchemeRequest request,
                              const platform::SchemeResponder& respond);

}  // namespace velmora::bridge
