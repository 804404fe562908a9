// Z85, the printable encoding of ZeroMQ RFC 32 (https://rfc.zeromq.org/spec/32/):
// every 4 bytes, read big-endian, become 5 characters of an 85-letter alphabet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"

namespace velmora::z85 {

// Fails unless the input length is a multiple of 4.
Expected<std::string> encode(std::span<const std::uint8_t> bytes);

// Fails unless the text length is a multiple of 5, every character is in
// the alphabet and every group fits in 32 bits.
Expected<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace velmora::z85
