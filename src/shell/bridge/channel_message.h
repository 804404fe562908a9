// Parsing of the texts pages post on the message channel into page
// requests. A failure carries the text the host writes to the posting
// document's console.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/bridge/page_request.h"
#include "support/expected.h"

namespace velmora::bridge {

// What one streaming pass over a posted text finds without building any of
// its values: enough to test the invoke key and to address a reply before
// the text costs the host more than the pass.
struct ChannelHead {
  std::string command;
  Envelope envelope;
  std::size_t text_size = 0;
  // Arrays and objects around the text's deepest value, the message object
  // included.
  std::size_t depth = 0;
};

// Checks the text's syntax, that it is one JSON object, and its cmd,
// callback, error, payload and invoke-key fields, in that order, at any
// size and depth; the memory it takes is that of the longest single string
// in the text.
Expected<ChannelHead> read_channel_head(std::string_view text);

// The request limits, for a text whose head was read.
Status check_channel_limits(const ChannelHead& head);

// The text is one JSON object with cmd, callback, error, payload and the
// invoke-key field; options and each of its members (headers,
// customProtocolIpcBlocked) may be absent. The request's address is the
// message's source, its headers are options.headers and its body is the
// payload. A text past the request limits is refused.
Expected<PageRequest> parse_channel_message(const platform::PostedMessage& posted);

}  // namespace velmora::bridge
