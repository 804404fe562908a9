// Reading the icon container of the icon set: its directory and its PNG
// images.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/expected.h"

namespace velmora::icons {

struct IconEntry {
  std::uint32_t width = 0;  // 256 where the directory writes 0
  std::uint32_t height = 0;
  std::span<const std::uint8_t> image;  // the stored image, inside the file's bytes
  // As the directory entry gives them, for an executable's icon group.
  std::uint8_t color_count = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
};

// The entries of an .ico file, in directory order. Fails unless the header
// says type 1 (icon) and every image lies inside the file.
Expected<std::vector<IconEntry>> parse_icon_directory(std::span<const std::uint8_t> file);

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, R G B A, straight alpha
};

// Decodes a complete PNG file to 8-bit RGBA with straight alpha.
Expected<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png);

// The default window icon: the first image of an .ico file, decoded. Fails
// when the directory does, when there is no image, when the first image is
// not a PNG, or when it is not 16 x 16.
Expected<RgbaImage> decode_default_window_icon(std::span<const std::uint8_t> ico_file);

}  // namespace velmora::icons
