// What the host accepts from a page on either transport. Past these limits a
// request with the right invoke key is answered with a failure; one with a
// wrong key is dropped as usual, and nothing proportional to its size is done
// before its key is tested.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/expected.h"

namespace velmora::bridge {

// Arrays and objects nested in one request body (the IPC scheme's JSON body,
// the channel message's payload). Copying, comparing and writing out a JSON
// value recurse once per level, so this bounds the host's stack use on every
// platform's main thread.
inline constexpr std::size_t kMaxBodyDepth = 256;

// Bytes of one request: the IPC scheme's body, the channel message's text.
// A JSON value costs the host a small multiple of its text, so this bounds
// the memory one request can take.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{16} * 1024 * 1024;

// The failure texts a page gets past the limits.
std::string too_deep_text();
std::string too_large_text();

// Parses a JSON text whose values may nest at most `max_depth` arrays and
// objects deep, refusing a deeper one with too_deep_text() before any value
// is built. A syntax error fails with the parser's message. Time and memory
// grow linearly with the text, whatever its shape.
Expected<nlohmann::json> parse_bounded_json(std::string_view text, std::size_t max_depth);

}  // namespace velmora::bridge
