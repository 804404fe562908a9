/*
 * Splits RGBA pixels in one pass into the colour plane and the one-bit mask, after checking that
 * the pixel data fits the size.
 */
#include "platform/win32/icon_bitmaps.h"

namespace velmora::platform::win32 {

std::optional<IconBitmaps> icon_bitmaps(const RgbaImageView& image) {
  const std::size_t width = image.width;
  const std::size_t height = image.height;
  if (width == 0 || height == 0 || image.pixels.size() != width * height * 4) return std::nullopt;
  // Rows round up to whole 16-bit words: 16 pixels take 2 bytes, 17 take (17 + 15) / 16 * 2 = 4.
  const std::size_t mask_stride = (width + 15) / 16 * 2;
  IconBitmaps bitmaps{std::vector<std::uint8_t>(width * height * 4),
                      std::vector<std::uint8_t>(mask_stride * height)};
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = (y * width + x) * 4;
      const std::uint8_t alpha = image.pixels[at + 3];
      bitmaps.color[at + 0] = image.pixels[at + 2];
      bitmaps.color[at + 1] = image.pixels[at + 1];
      bitmaps.color[at + 2] = image.pixels[at + 0];
      bitmaps.color[at + 3] = alpha;
      if (alpha == 0) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
        bitmaps.mask[y * mask_stride + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    }
  }
  return bitmaps;
}

}  // namespace velmora::platform::win32
