/*
 * Checks Z85, which writes four bytes as five base-85 digits, in both directions. Fixed vectors
 * pin the digits, malformed input pins the error texts, and random data must survive encoding and
 * decoding.
 */
#include "support/z85/z85.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace velmora::z85 {
namespace {

struct Vector {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

TEST(Z85, EncodesKnownVectors) {
  const Vector cases[] = {
      {{}, ""},
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0x00, 0x00, 0x00, 0x00}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{0x00, 0x00, 0x00, 0x54}, "0000#"},  // 84: the last one-digit value
      {{0x00, 0x00, 0x00, 0x55}, "00010"},  // 85: carries into the next digit
      {{0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00}, "0rJua00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto text = encode(c.bytes);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, c.text);
    // Decoding starts from the expected text, not from the encoder's output, so a mistake shared
    // by both functions can't cancel out.
    const auto bytes = decode(c.text);
    ASSERT_TRUE(bytes) << bytes.error().message;
    EXPECT_EQ(*bytes, c.bytes);
  }
}

TEST(Z85, RejectsLengthsThatAreNotWholeGroups) {
  for (std::size_t size : {1u, 2u, 3u, 5u, 15u}) {
    const std::vector<std::uint8_t> bytes(size, 0x41);
    const auto text = encode(bytes);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().message,
              "Z85 input of " + std::to_string(size) + " bytes is not a multiple of 4");
  }
}

TEST(Z85, DecodeRejectsMalformedText) {
  // The texts after the first are whole groups of five, so their length can't be what stops them.
  // %nSc1 is one above the largest 32-bit value, and ##### is 85 to the fifth minus 1, or
  // 4437053124.
  const std::pair<std::string, std::string> cases[] = {
      {"Hell", "Z85 text of 4 characters is not a multiple of 5"},
      {"Hell\"", "Z85 text has a character outside the alphabet at offset 4"},
      {"00000 0000", "Z85 text has a character outside the alphabet at offset 5"},
      {"%nSc1", "Z85 group at offset 0 exceeds 32 bits"},
      {"#####", "Z85 group at offset 0 exceeds 32 bits"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const auto bytes = decode(text);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().message, message);
  }
}

TEST(Z85, RandomBytesRoundTripThroughTheAlphabet) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 rng(85);
  for (int round = 0; round < 200; ++round) {
    // Gives 0 to 15 groups, so at most 60 bytes, which encode to 75 characters.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rng() % 16) * 4);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    const auto text = encode(bytes);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), bytes.size() / 4 * 5);
    const auto back = decode(*text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, bytes);
  }
}

}  // namespace
}  // namespace velmora::z85
