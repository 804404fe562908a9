// Parsing of the texts pages post on the message channel. A failure carries
// the text the host writes to the posting document's console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/acl/request.h"
#include "support/expected.h"

namespace velmora::bridge {

struct ChannelMessage {
  std::string command;
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  nlohmann::json payload;
  std::string invoke_key;
  acl::RequestHeaders headers;               // options.headers; none by default
  bool custom_protocol_ipc_blocked = false;  // options.customProtocolIpcBlocked
};

// One JSON object with cmd, callback, error, payload and the invoke-key
// field; options and each of its members may be absent.
Expected<ChannelMessage> parse_channel_message(std::string_view text);

}  // namespace velmora::bridge
