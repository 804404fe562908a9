// The default window icon: the 16 x 16 image of the icon set, decoded at
// build time from the first image of icons/icon.ico (target
// velmora_default_icon).
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace velmora::icons {

inline constexpr std::uint32_t kDefaultWindowIconWidth = 16;
inline constexpr std::uint32_t kDefaultWindowIconHeight = 16;

// Rows top to bottom, each left to right, 4 bytes per pixel in the order
// R G B A, alpha straight.
extern const std::array<std::uint8_t, 1024> kDefaultWindowIcon;

// The pixels with their size, for the application context.
platform::RgbaImageView default_window_icon();

}  // namespace velmora::icons
