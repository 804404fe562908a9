#include "support/mimesniff/media_signatures.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::mimesniff {
namespace {

std::uint32_t read_u32_be(Bytes bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

std::uint32_t read_u32_le(Bytes bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
         (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

bool is_mp4_at(Bytes sequence, std::size_t at) {
  return sequence[at] == 0x6D && sequence[at + 1] == 0x70 && sequence[at + 2] == 0x34;
}

// https://mimesniff.spec.whatwg.org/#parse-a-vint: the number's size in bytes.
// NOTE: the standard starts reading at index 0 rather than at `iter`, and only
// the size is used by its caller; we read at `iter` and return the size.
std::size_t parse_vint_size(Bytes sequence, std::size_t iter) {
  // 1-4.
  unsigned mask = 128;
  constexpr std::size_t kMaxVintLength = 8;
  std::size_t number_size = 1;
  // 5. While number size < max vint length and < length: stop at the first
  // set bit, else shift the mask.
  while (number_size < kMaxVintLength && number_size < sequence.size()) {
    if ((sequence[iter] & mask) != 0) break;
    mask >>= 1;
    ++number_size;
  }
  // 6-9 compute the number itself, which the WebM signature does not use.
  return number_size;
}

// https://mimesniff.spec.whatwg.org/#matching-a-padded-sequence: `pattern` at
// `offset`, possibly preceded by 0x00 bytes, within the sequence.
bool matches_padded_sequence(Bytes sequence, std::size_t offset, std::string_view pattern) {
  std::size_t at = offset;
  while (at < sequence.size() && sequence[at] == 0x00) ++at;
  if (sequence.size() - at < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (sequence[at + i] != static_cast<std::uint8_t>(pattern[i])) return false;
  }
  return true;
}

// https://mimesniff.spec.whatwg.org/#match-an-mp3-header
bool match_mp3_header(Bytes sequence, std::size_t s) {
  // 1. NOTE: the standard compares the whole length with 4; the four header
  // bytes have to lie after s.
  if (s > sequence.size() || sequence.size() - s < 4) return false;
  // 2. NOTE: the standard writes "and"; a frame sync needs both conditions.
  if (sequence[s] != 0xFF || (sequence[s + 1] & 0xE0) != 0xE0) return false;
  // 3-4.
  const unsigned layer = (sequence[s + 1] & 0x06u) >> 1;
  if (layer == 0) return false;
  // 5-6.
  const unsigned bit_rate = (sequence[s + 2] & 0xF0u) >> 4;
  if (bit_rate == 15) return false;
  // 7-8.
  const unsigned sample_rate = (sequence[s + 2] & 0x0Cu) >> 2;
  if (sample_rate == 3) return false;
  // 10-11. NOTE: the standard derives the final layer from the whole byte
  // s + 1, which rejects every real frame; the layer field's description
  // (01 = layer III) gives 4 - layer, and only layer III is MP3.
  const unsigned final_layer = 4 - layer;
  // 12.
  return final_layer == 3;
}

constexpr std::array<std::uint32_t, 15> kMp3Rates{0,      32000,  40000,  48000,  56000,
                                                  64000,  80000,  96000,  112000, 128000,
                                                  160000, 192000, 224000, 256000, 320000};
constexpr std::array<std::uint32_t, 15> kMp25Rates{0,     8000,   16000,  24000,  32000,
                                                   40000, 48000,  56000,  64000,  80000,
                                                   96000, 112000, 128000, 144000, 160000};
constexpr std::array<std::uint32_t, 3> kSampleRates{44100, 48000, 32000};

// https://mimesniff.spec.whatwg.org/#parse-an-mp3-frame followed by
// https://mimesniff.spec.whatwg.org/#compute-an-mp3-frame-size, for a header
// that match_mp3_header accepted.
// NOTE: the standard picks the 8-160 kbit/s table when the version field's
// low bit is set and the scale 72 for version 1, which gives MPEG-1 frames
// (version 3) the wrong size. Its two tables are those of MPEG-1 layer III
// and of MPEG-2 and 2.5 layer III, whose frames hold 1152 and 576 samples,
// so MPEG-1 takes the first table and scale 144, the others the second table
// and scale 72.
std::size_t mp3_frame_size(Bytes sequence, std::size_t s) {
  constexpr unsigned kMpeg1 = 3;
  const unsigned version = (sequence[s + 1] & 0x18u) >> 3;
  const unsigned bitrate_index = (sequence[s + 2] & 0xF0u) >> 4;
  const std::uint32_t bitrate =
      version == kMpeg1 ? kMp3Rates[bitrate_index] : kMp25Rates[bitrate_index];
  const unsigned samplerate_index = (sequence[s + 2] & 0x0Cu) >> 2;
  const std::uint32_t freq = kSampleRates[samplerate_index];
  const bool pad = ((sequence[s + 2] & 0x02u) >> 1) != 0;
  const std::uint32_t scale = version == kMpeg1 ? 144 : 72;
  std::size_t size = std::size_t{bitrate} * scale / freq;
  if (pad) ++size;
  return size;
}

}  // namespace

bool matches_mp4_signature(Bytes sequence) {
  // 1-3.
  const std::size_t length = sequence.size();
  if (length < 12) return false;
  // 4-5.
  const std::uint32_t box_size = read_u32_be(sequence, 0);
  if (length < box_size || box_size % 4 != 0) return false;
  // 6. "ftyp"
  if (read_u32_be(sequence, 4) != 0x66747970) return false;
  // 7. The major brand starts with "mp4".
  if (is_mp4_at(sequence, 8)) return true;
  // 8-9. The compatible brands, skipping the major brand's version.
  // NOTE: a brand that starts less than three bytes before the box's end
  // is not read past the box.
  for (std::size_t bytes_read = 16; bytes_read + 3 <= box_size; bytes_read += 4) {
    if (is_mp4_at(sequence, bytes_read)) return true;
  }
  // 10.
  return false;
}

bool matches_webm_signature(Bytes sequence) {
  // 1-3.
  const std::size_t length = sequence.size();
  if (length < 4) return false;
  // 4. The EBML header's element id.
  if (read_u32_be(sequence, 0) != 0x1A45DFA3) return false;
  // 5-6. Look for the DocType element (0x42 0x82) among the first 38 bytes.
  // NOTE: the standard reads sequence[iter + 1] while only iter < length is
  // known; the pair has to lie inside the sequence.
  for (std::size_t iter = 4; iter + 1 < length && iter < 38; ++iter) {
    if (sequence[iter] != 0x42 || sequence[iter + 1] != 0x82) continue;
    iter += 2;
    if (iter >= length) return false;
    iter += parse_vint_size(sequence, iter);
    if (length < 4 || iter >= length - 4) return false;
    if (matches_padded_sequence(sequence, iter, "webm")) return true;
  }
  // 7.
  return false;
}

bool matches_mp3_without_id3_signature(Bytes sequence) {
  // 1-3.
  const std::size_t length = sequence.size();
  std::size_t s = 0;
  // 4.
  if (!match_mp3_header(sequence, s)) return false;
  // 5-6.
  const std::size_t skipped_bytes = mp3_frame_size(sequence, s);
  // 7. NOTE: the standard writes "s - length"; the next frame has to start
  // inside the sequence.
  if (skipped_bytes < 4 || skipped_bytes > length - s) return false;
  // 8.
  s += skipped_bytes;
  // 9.
  return match_mp3_header(sequence, s);
}

bool matches_portable_executable_signature(Bytes sequence) {
  constexpr std::size_t kNewHeaderOffsetField = 0x3C;
  if (sequence.size() < kNewHeaderOffsetField + 4) return false;
  if (sequence[0] != 'M' || sequence[1] != 'Z') return false;
  const std::uint32_t offset = read_u32_le(sequence, kNewHeaderOffsetField);
  if (offset > sequence.size() || sequence.size() - offset < 4) return false;
  return read_u32_be(sequence, offset) == 0x50450000;  // "PE\0\0"
}

}  // namespace velmora::mimesniff
