// A quick pass over a channel text too large to read: it finds the invoke
// key and the callback ids of the message object, and reads nothing else,
// so that the host can tell whether such a text is answered, and where,
// for about the cost of looking at each byte once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::bridge {

struct ChannelSkim {
  std::string invoke_key;  // empty when there is none
  std::optional<std::uint32_t> callback;
  std::optional<std::uint32_t> error;
};

// Follows strings and nesting without checking the syntax. It finds the
// members as the page bridge's transport writes them: names without escapes
// and the key a string without escapes (a key with an escape, or one of
// another type, counts as no key); the last one of a name counts. A text that
// does not parse may skim to anything, but never to a key it does not hold.
ChannelSkim skim_channel_message(std::string_view text);

}  // namespace velmora::bridge
