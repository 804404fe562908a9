// Loads the web engine module (web_engine.h): beside the program in a build
// tree, in the install's private library folder otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/gtk/web_engine.h"
#include "support/expected.h"

namespace velmora::platform::gtk {

// The engine, or an error naming what could not be loaded (the module, or a
// library it needs, such as the engine's own). The module stays loaded for
// the life of the process.
Expected<std::unique_ptr<WebEngine>> load_web_engine();

// Where the engine module may be, in the order they are tried: beside the
// program, then in `<prefix>/<module folder>` for a program in `<prefix>/bin`.
// The folder is relative to the prefix, as the install rules name it.
std::vector<std::filesystem::path> engine_module_locations(const std::filesystem::path& program,
                                                           const std::filesystem::path& folder);

}  // namespace velmora::platform::gtk
