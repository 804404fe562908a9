// The GTK 3 + WebKitGTK backend of the platform layer.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace velmora::platform::gtk {

std::unique_ptr<Backend> make_backend();

}  // namespace velmora::platform::gtk
