// Loads the web engine module (web_engine.h) that sits beside the program.
#pragma once

#include <memory>

#include "platform/gtk/web_engine.h"
#include "support/expected.h"

namespace velmora::platform::gtk {

// The engine, or an error naming what could not be loaded (the module, or a
// library it needs, such as the engine's own). The module stays loaded for
// the life of the process.
Expected<std::unique_ptr<WebEngine>> load_web_engine();

}  // namespace velmora::platform::gtk
