// Where the engine runtime is and what its environment is created with, as
// the runtime's maker documents the rules for programs that load the engine
// themselves: the developer environment variables, the group-policy values,
// then the installed runtimes channel by channel. The rules read the
// system through LoaderSystem, so they hold no Windows call and are tested
// with made-up registries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform::win32 {

enum class RegistryRoot { kLocalMachine, kCurrentUser };

// What the rules read. Texts are UTF-8; paths use backslashes.
class LoaderSystem {
 public:
  virtual ~LoaderSystem() = default;
  // An environment variable, absent when unset.
  virtual std::optional<std::string> environment(std::string_view name) const = 0;
  // A string value, or a DWORD value as decimal text; absent when the key
  // or the value is missing. `wow64_32` reads the 32-bit registry view.
  virtual std::optional<std::string> registry_value(RegistryRoot root, std::string_view key,
                                                    std::string_view value,
                                                    bool wow64_32) const = 0;
  virtual bool file_exists(std::string_view path) const = 0;
  // The full path of the running program.
  virtual std::string executable_path() const = 0;
};

// The engine's release channels, most stable first.
enum class ReleaseChannel { kStable = 0, kBeta = 1, kDev = 2, kCanary = 3 };

// The overrides that apply to this program: from an environment variable
// when set, otherwise from the first policy value found.
struct LoaderOverrides {
  std::optional<std::string> browser_folder;
  std::optional<std::string> user_data_folder;
  bool least_stable_first = false;
  std::vector<ReleaseChannel> channels;  // the ones searched, in the order searched
};

LoaderOverrides read_overrides(const LoaderSystem& system);

// A runtime the engine can be created from.
struct EngineRuntime {
  std::string folder;          // the version folder, or the fixed-version folder
  std::string engine_library;  // the engine DLL inside it
  // 0 for an installed runtime, 1 for a fixed-version folder, as the
  // engine's entry point takes it.
  int runtime_type = 0;
};

// The runtime the overrides name, or the first installed runtime of a
// searched channel (per machine, then per user) whose version folder holds
// the engine library; none when nothing usable is found.
std::optional<EngineRuntime> find_engine_runtime(const LoaderSystem& system,
                                                 const LoaderOverrides& overrides);

// Whether the name of an installed runtime's version folder is a version
// the engine's interfaces can be used with: dot-separated numbers (missing
// ones count as 0), at least 86.0.616.0.
bool usable_runtime_version(std::string_view version);

// What the environment is created with: the user-data folder the override
// names instead of the program's own (empty: the engine's default), and the
// program's argument text as it is. The additional-arguments variable and
// policy are left to the engine, which reads them itself; the loader passes
// the options object unchanged.
struct EnvironmentInputs {
  std::string user_data_folder;
  std::string browser_arguments;
};

EnvironmentInputs environment_inputs(const LoaderOverrides& overrides, std::string profile_folder,
                                     std::string browser_arguments);

// The engine library's place inside a runtime folder, for x64 programs.
inline constexpr std::string_view kEngineLibraryInFolder =
    "EBWebView\\x64\\EmbeddedBrowserWebView.dll";

}  // namespace velmora::platform::win32
