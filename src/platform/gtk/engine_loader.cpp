#include "platform/gtk/engine_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace velmora::platform::gtk {

Expected<std::unique_ptr<WebEngine>> load_web_engine() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return make_error("cannot locate the program: " + error.message());
  const std::string module = (program.parent_path() / kWebEngineModule).string();
  // Everything resolved now, so that a broken engine library fails here and
  // not at its first use.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return make_error("cannot load " + module + ": " + (reason != nullptr ? reason : "unknown"));
  }
  void* symbol = dlsym(handle, kMakeWebEngineSymbol);
  if (symbol == nullptr) {
    return make_error(module + " exports no " + std::string(kMakeWebEngineSymbol));
  }
  // POSIX allows this conversion for what dlsym returns.
  auto make = reinterpret_cast<MakeWebEngine>(symbol);
  return std::unique_ptr<WebEngine>(make());
}

}  // namespace velmora::platform::gtk
