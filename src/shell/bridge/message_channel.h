// The message channel's handler: texts that pages post through the
// web-view layer's `ipc` object.
#pragma once

#include "platform/platform.h"
#include "shell/bridge/bridge_host.h"

namespace velmora::bridge {

// Parses the text and passes it on; the reply runs the page's callback in
// the bound web view. A text that does not parse is reported to its console.
void handle_channel_message(const BridgeHost& host, const platform::PostedMessage& message);

}  // namespace velmora::bridge
