// The message channel's handler: texts that pages post through the
// web-view layer's `ipc` object.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "shell/bridge/bridge_host.h"

namespace velmora::bridge {

// Written to the console of a document whose address the engine does not
// report (on WebKitGTK, any document in a frame).
inline constexpr std::string_view kUnknownSourceText =
    "Velmora: the message channel serves only documents whose address the web engine "
    "reports (the top-level document); this request was not sent";

// Parses the text and passes it on; the reply goes back to the posting
// document, which runs the page's callback. A text that does not parse, or
// that comes from a document the engine cannot name, is reported to the
// posting document's console.
void handle_channel_message(const BridgeHost& host, platform::PostedMessage message);

}  // namespace velmora::bridge
