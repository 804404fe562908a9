// The GTK 3 + WebKitGTK backend of the platform layer: GTK here, the engine
// in a module loaded at run time (web_engine.h).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace velmora::platform::gtk {

std::unique_ptr<Backend> make_backend();

}  // namespace velmora::platform::gtk
