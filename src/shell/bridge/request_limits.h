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
// This bounds what a request costs the host to receive, copy and skim.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{16} * 1024 * 1024;

// Values in one JSON request (the IPC scheme's JSON body, the channel
// message's whole text): arrays, objects, member names, and the strings,
// numbers and literals in them. Building each costs the host an allocation
// or more, whatever its size in the text, so this bounds the time and memory
// of the value one request becomes: about a quarter of a second on the
// main thread of a two-core machine in the costliest shape.
inline constexpr std::size_t kMaxBodyValues = 500'000;

// The failure texts a page gets past the limits.
std::string too_deep_text();
std::string too_large_text();
std::string too_many_values_text();

// Parses a JSON text whose values may nest at most `max_depth` arrays and
// objects deep and number at most kMaxBodyValues, refusing any other with
// too_deep_text() or too_many_values_text() before any value is built. A
// syntax error fails with the parser's message. Time and memory grow
// linearly with the text, whatever its shape.
Expected<nlohmann::json> parse_bounded_json(std::string_view text, std::size_t max_depth);

}  // namespace velmora::bridge
