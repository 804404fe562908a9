// What the platform layer needs to create a window from its definition.
#pragma once

#include <optional>

#include "platform/platform.h"
#include "window/window_definition.h"

namespace velmora::window {

// Maps the title, sizes, size limits, position and frame flags of
// `definition` to window attributes. `icon` is the window's icon: the
// context's default window icon, since definitions carry none of their own.
platform::WindowAttributes to_window_attributes(const WindowDefinition& definition,
                                                std::optional<platform::RgbaImageView> icon);

}  // namespace velmora::window
