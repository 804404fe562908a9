/*
 * Supplies the runtime search with real Windows reads and loads the engine it picks. A read that
 * fails comes back as an absent value, false or empty text instead of an error, so the search can
 * move on to its next candidate. load_engine chains overrides, search, library and entry point,
 * each step needing the one before, and reports the first that fails as an error.
 */
#include "platform/win32/runtime_detection.h"

#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/text.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::platform::win32 {

std::optional<std::string> Win32LoaderSystem::environment(std::string_view name) const {
  const std::wstring wide_name = to_wide(name);
  // Without a buffer the call returns the size including the terminator, so 0 means the variable
  // is unset; "abc" gives 4 here and 3 from the second call.
  const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  // A variable set to empty text has length 0 and reads as absent. A length of size or more means
  // the value grew between the two calls.
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return to_utf8(value);
}

std::optional<std::string> Win32LoaderSystem::registry_value(RegistryRoot root,
                                                             std::string_view key,
                                                             std::string_view value,
                                                             bool wow64_32) const {
  HKEY opened = nullptr;
  const REGSAM access = KEY_QUERY_VALUE | (wow64_32 ? KEY_WOW64_32KEY : 0);
  if (RegOpenKeyExW(root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                    to_wide(key).c_str(), 0, access, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const UniqueKey held(opened);
  const std::wstring name = to_wide(value);
  DWORD number = 0;
  DWORD size = sizeof(number);
  // The number is tried first; a value of another type fails here and is then read as text. A
  // DWORD of 1 comes back as "1", so callers compare both kinds alike.
  if (RegGetValueW(opened, nullptr, name.c_str(), RRF_RT_REG_DWORD, nullptr, &number, &size) ==
      ERROR_SUCCESS) {
    return std::to_string(number);
  }
  size = 0;
  // Expandable texts come back expanded under this type too.
  constexpr DWORD kText = RRF_RT_REG_SZ;
  if (RegGetValueW(opened, nullptr, name.c_str(), kText, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The size is in bytes: 6 reported bytes give 6 / 2 + 1 = 4 characters, zero-filled. The size is
  // then set again to the whole buffer, as the next call takes it as the capacity.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(opened, nullptr, name.c_str(), kText, nullptr, text.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return to_utf8(text.data());
}

bool Win32LoaderSystem::file_exists(std::string_view path) const {
  const DWORD attributes = GetFileAttributesW(to_wide(path).c_str());
  // A folder with the library's name does not count as the file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string Win32LoaderSystem::executable_path() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A result equal to the buffer size means the path was cut off, so the buffer doubles, 260 to
    // 520 and on, until the path fits with its terminator.
    if (length < path.size()) {
      path.resize(length);
      return to_utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

// Runs the same search as load_engine but loads nothing, so true does not promise that loading
// will succeed.
bool engine_runtime_installed() {
  const Win32LoaderSystem system;
  return find_engine_runtime(system, read_overrides(system)).has_value();
}

Expected<LoadedEngine> load_engine() {
  const Win32LoaderSystem system;
  LoadedEngine engine;
  engine.overrides = read_overrides(system);
  auto runtime = find_engine_runtime(system, engine.overrides);
  if (!runtime) return make_error("no WebView2 runtime was found");
  engine.runtime = *std::move(runtime);
  // The engine's own DLLs sit beside it; let them be found there.
  engine.library = LoadLibraryExW(to_wide(engine.runtime.engine_library).c_str(), nullptr,
                                  LOAD_WITH_ALTERED_SEARCH_PATH);
  if (engine.library == nullptr) {
    return make_error("cannot load the engine library " + engine.runtime.engine_library + ": " +
                      system_error_text(GetLastError()));
  }
  engine.entry_point = GetProcAddress(engine.library, wv2::kEngineEntryPoint);
  if (engine.entry_point == nullptr) {
    return make_error("the engine library " + engine.runtime.engine_library + " has no " +
                      wv2::kEngineEntryPoint + ": " + system_error_text(GetLastError()));
  }
  return engine;
}

}  // namespace velmora::platform::win32
