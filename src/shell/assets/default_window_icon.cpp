/*
 * Pairs the icon's pixel array with its dimensions in one view.
 */
#include "shell/assets/default_window_icon.h"

namespace velmora::icons {

// 4 bytes * 16 * 16 = 1024; changing a dimension without the array stops the build.
static_assert(kDefaultWindowIcon.size() ==
              std::size_t{4} * kDefaultWindowIconWidth * kDefaultWindowIconHeight);

platform::RgbaImageView default_window_icon() {
  return {kDefaultWindowIcon, kDefaultWindowIconWidth, kDefaultWindowIconHeight};
}

}  // namespace velmora::icons
