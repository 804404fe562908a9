// Names that pages see: window properties, bridge members, header names and
// the drag-region attribute. The injected scripts and the host handlers must
// use them identically; unit tests check that every rendered script does.
#pragma once

#include <string_view>

#include "shell/acl/command_key.h"

namespace velmora::bridge::names {

// Window properties.
inline constexpr std::string_view kBridgeObject = "__VELMORA_INTERNALS__";
inline constexpr std::string_view kShellPresenceFlag = "__VELMORA_SHELL__";
inline constexpr std::string_view kEventModuleGlobal = "__VELMORA_EVENT_MODULE__";
inline constexpr std::string_view kListenersFunction =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenersObject = "__internal_unstable_listeners_object_id__";

// Members.
inline constexpr std::string_view kPatternRecord = "__VELMORA_PATTERN__";    // of the bridge object
inline constexpr std::string_view kSerializeHook = "__VELMORA_SERIALIZE__";  // of page values

// The invoke-key field of a message-channel message.
inline constexpr std::string_view kInvokeKeyField = "__VELMORA_INVOKE_KEY__";

// Headers of IPC scheme requests and responses.
inline constexpr std::string_view kCallbackHeader = "x-velmora-callback";
inline constexpr std::string_view kErrorHeader = "x-velmora-error";
inline constexpr std::string_view kInvokeKeyHeader = "x-velmora-invoke-key";
inline constexpr std::string_view kResponseStatusHeader = "x-velmora-response-status";

// Marks elements whose press drags the window.
inline constexpr std::string_view kDragRegionAttribute = "data-velmora-drag-region";

// The message handler pages post to where the engine names its handlers
// (WebKit: window.webkit.messageHandlers.velmora). The web view is given it
// with the message channel's callback; the web-view layer script receives
// it as a template value.
inline constexpr std::string_view kMessageHandler = "velmora";

// The script world of the shell's own that holds the invoke key where the
// engine offers one (WebKitGTK), and the events on the document through
// which the page's scripts reach it: requests to the world, the host's
// answers on the message channel, and IPC scheme replies.
inline constexpr std::string_view kScriptWorld = "velmora";
inline constexpr std::string_view kWorldRequestEvent = "velmora-world-request";
inline constexpr std::string_view kWorldAnswerEvent = "velmora-world-answer";
inline constexpr std::string_view kWorldReplyEvent = "velmora-world-reply";

// The command that fetches channel data; the request gate never gates it.
inline constexpr std::string_view kChannelFetchCommand = acl::kChannelFetchCommand;

}  // namespace velmora::bridge::names
