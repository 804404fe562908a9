#include "platform/gtk/engine_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace velmora::platform::gtk {

namespace {

// The first location that holds the module, or an error naming all of them.
Expected<std::string> find_engine_module() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return make_error("cannot locate the program: " + error.message());
  std::string tried;
  for (const auto& location : engine_module_locations(program, VELMORA_ENGINE_MODULE_FOLDER)) {
    if (std::filesystem::exists(location, error)) return location.string();
    tried += (tried.empty() ? "" : " or ") + location.string();
  }
  return make_error("cannot find the engine module " + tried);
}

}  // namespace

std::vector<std::filesystem::path> engine_module_locations(const std::filesystem::path& program,
                                                           const std::filesystem::path& folder) {
  const auto program_folder = program.parent_path();
  return {program_folder / kWebEngineModule,
          (program_folder.parent_path() / folder / kWebEngineModule).lexically_normal()};
}

Expected<std::unique_ptr<WebEngine>> load_web_engine() {
  auto found = find_engine_module();
  if (!found) return Unexpected(found.error());
  const std::string& module = *found;
  // Everything resolved now, so that a broken engine library fails here and
  // not at its first use.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();  // NOLINT(concurrency-mt-unsafe): per thread in glibc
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
