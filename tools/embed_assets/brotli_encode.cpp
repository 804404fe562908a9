/*
 * Compresses one buffer in a single call into worst-case space, then trims the result.
 */
#include "brotli_encode.h"

#include <brotli/encode.h>

namespace velmora::assets {

Expected<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = stream.size();
  // The size bound is 0 when it does not fit std::size_t; empty input still gets a non-zero bound.
  if (stream.empty() ||
      BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                            bytes.size(), bytes.data(), &size, stream.data()) == BROTLI_FALSE) {
    return make_error("brotli compression failed");
  }
  stream.resize(size);
  return stream;
}

}  // namespace velmora::assets
