// The engine runtime on this machine: found by the rules of
// runtime_search.h, read from the real environment, registry and files.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/win32/runtime_search.h"
#include "support/expected.h"

namespace velmora::platform::win32 {

class Win32LoaderSystem final : public LoaderSystem {
 public:
  std::optional<std::string> environment(std::string_view name) const override;
  std::optional<std::string> registry_value(RegistryRoot root, std::string_view key,
                                            std::string_view value, bool wow64_32) const override;
  bool file_exists(std::string_view path) const override;
  std::string executable_path() const override;
};

// Whether a runtime the engine can be created from is there.
bool engine_runtime_installed();

// The engine library of the runtime found, loaded, with its entry point and
// the overrides that apply to the environment.
struct LoadedEngine {
  HMODULE library = nullptr;  // stays loaded for the process's life
  FARPROC entry_point = nullptr;
  EngineRuntime runtime;
  LoaderOverrides overrides;
};

Expected<LoadedEngine> load_engine();

}  // namespace velmora::platform::win32
