// The two bitmaps that make a 32-bit Windows icon from RGBA pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace velmora::platform::win32 {

struct IconBitmaps {
  // One plane, 32 bits per pixel, bytes in the order blue, green, red,
  // alpha; rows top to bottom. Alpha stays straight and carries the
  // transparency.
  std::vector<std::uint8_t> color;
  // One bit per pixel, rows padded to 16 bits as device-dependent bitmaps
  // are; a set bit marks a fully transparent pixel, for the few places that
  // draw icons without their alpha channel.
  std::vector<std::uint8_t> mask;
};

// None when the pixel count does not match the size.
std::optional<IconBitmaps> icon_bitmaps(const RgbaImageView& image);

}  // namespace velmora::platform::win32
