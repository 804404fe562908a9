/*
 * Inflates one complete brotli stream from memory into a vector. A single decoder instance,
 * destroyed by its unique_ptr on whichever return is taken, is driven in a loop: each round
 * consumes input and appends the output it yields, and the result code then ends the loop or asks
 * for another round.
 */
#include "shell/assets/brotli.h"

#include <brotli/decode.h>

#include <memory>
#include <string>

namespace velmora::assets {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

Expected<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return make_error("cannot create a brotli decoder");

  std::vector<std::uint8_t> output;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  for (;;) {
    // Let the decoder hand out its own buffer; we copy what it produced.
    std::size_t available_out = 0;
    // The decoder advances next_in and available_in itself, so each round resumes where the last
    // one stopped.
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    std::size_t produced = 0;
    const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &produced);
    output.insert(output.end(), chunk, chunk + produced);
    // Judged only after the output was taken, or the last chunk would be lost on success.
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return make_error("brotli stream followed by extra bytes");
        return output;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The whole input was offered at once, so a wish for more means the stream stops early;
        // empty input ends here too.
        return make_error("brotli stream is truncated");
      case BROTLI_DECODER_RESULT_ERROR:
        return make_error(std::string("brotli stream is malformed: ") +
                          BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
  }
}

}  // namespace velmora::assets
