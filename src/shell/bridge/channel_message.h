// Parsing of the texts pages post on the message channel into page
// requests. A failure carries the text the host writes to the posting
// document's console.
#pragma once

#include "platform/platform.h"
#include "shell/bridge/page_request.h"
#include "support/expected.h"

namespace velmora::bridge {

// The text is one JSON object with cmd, callback, error, payload and the
// invoke-key field; options and each of its members (headers,
// customProtocolIpcBlocked) may be absent. The request's address is the
// message's source, its headers are options.headers and its body is the
// payload.
Expected<PageRequest> parse_channel_message(const platform::PostedMessage& posted);

}  // namespace velmora::bridge
