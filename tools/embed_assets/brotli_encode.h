// Brotli compression (RFC 7932) for the build step.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/expected.h"

namespace velmora::assets {

// The brotli stream of `bytes` at quality 11 with the largest standard window.
Expected<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace velmora::assets
