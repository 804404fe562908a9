// The message channel's handler: texts that pages post through the
// web-view layer's `ipc` object.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "shell/bridge/bridge_host.h"

namespace velmora::bridge {

// The address a document is judged at when the engine does not report its
// own (on WebKitGTK, any document in a frame): its origin is opaque, so it
// matches no capability, and the page gets the gate's own answers.
inline constexpr std::string_view kUnnamedSourceUrl = "about:blank";

// Parses the text and passes it on; the reply goes back to the posting
// document, which runs the page's callback. A text that does not parse, or
// that comes from a document the engine cannot name, is reported to the
// posting document's console.
void handle_channel_message(const BridgeHost& host, platform::PostedMessage message);

}  // namespace velmora::bridge
