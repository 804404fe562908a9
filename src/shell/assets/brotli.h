// Whole-stream brotli decompression (RFC 7932).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/expected.h"

namespace velmora::assets {

// The stream's complete output. Fails on a malformed or truncated stream and
// on bytes left over after the stream's end.
Expected<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace velmora::assets
