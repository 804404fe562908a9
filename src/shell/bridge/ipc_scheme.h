// The IPC scheme's request handler.
#pragma once

#include <optional>

#include "platform/platform.h"
#include "shell/bridge/bridge_host.h"

namespace velmora::bridge {

inline constexpr std::string_view kMethodNotAllowedText = "only POST and OPTIONS are allowed";
inline constexpr std::string_view kNoWebViewText = "failed to acquire webview reference";

// Answers preflights, refuses other methods than POST, parses a POST and
// passes it on. No answer (the request stays pending) when the invoke key
// did not match, or when a command answers later through the document.
std::optional<platform::SchemeResponse> handle_ipc_scheme(const BridgeHost& host,
                                                          const platform::SchemeRequest& request);

}  // namespace velmora::bridge
