/*
 * Converts between raw bytes and Z85 text, one group of 4 bytes or 5 characters at a time. Both
 * directions check the total length first, so the group loops never read past the end, and empty
 * input gives empty output. Decoding looks characters up in a table built at compile time from the
 * same alphabet that encoding indexes, so the two cannot drift apart.
 */
#include "support/z85/z85.h"

#include <array>

namespace velmora::z85 {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

constexpr std::uint8_t kInvalid = 0xFF;

// Inverts kAlphabet: entries start as kInvalid, which no digit can equal because digits stop at
// 84.
constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = make_decode_table();

}  // namespace

Expected<std::string> encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) {
    return make_error("Z85 input of " + std::to_string(bytes.size()) +
                      " bytes is not a multiple of 4");
  }
  std::string text(bytes.size() / 4 * 5, '\0');
  std::size_t out = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    // Remainders come out lowest digit first, so the group is filled from its end. Bytes 0, 0, 0,
    // 86 make value 86 = 1 * 85 + 1 and the text "00011".
    for (std::size_t k = 5; k-- > 0;) {
      text[out + k] = kAlphabet[value % 85];
      value /= 85;
    }
    out += 5;
  }
  return text;
}

Expected<std::vector<std::uint8_t>> decode(std::string_view text) {
  if (text.size() % 5 != 0) {
    return make_error("Z85 text of " + std::to_string(text.size()) +
                      " characters is not a multiple of 5");
  }
  std::vector<std::uint8_t> bytes(text.size() / 5 * 4);
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Five digits can reach 85^5 - 1 = 4437053124, above the 32-bit maximum of 4294967295. The
    // 64-bit sum holds that without wrapping, so the range check after the loop sees the true
    // value.
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      const std::uint8_t digit = kDecode[static_cast<unsigned char>(text[i + k])];
      if (digit == kInvalid) {
        return make_error("Z85 text has a character outside the alphabet at offset " +
                          std::to_string(i + k));
      }
      value = value * 85 + digit;
    }
    if (value > 0xFFFFFFFFu) {
      return make_error("Z85 group at offset " + std::to_string(i) + " exceeds 32 bits");
    }
    for (std::size_t k = 0; k < 4; ++k) {
      bytes[out + k] = static_cast<std::uint8_t>(value >> (8 * (3 - k)));
    }
    out += 4;
  }
  return bytes;
}

}  // namespace velmora::z85
