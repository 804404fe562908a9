/*
 * Turns the core's options into the wide strings and the options object that the engine's entry
 * point takes, then calls it and returns its result unchanged.
 */
#include "platform/win32/webview2/environment_start.h"

#include <string>

#include "platform/win32/text.h"
#include "platform/win32/webview2/environment_options.h"

namespace velmora::platform::win32::wv2 {

HRESULT start_environment(const LoadedEngine& engine, const EngineOptions& options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  const auto inputs = environment_inputs(
      engine.overrides, options.profile_folder ? to_utf8(options.profile_folder->wstring()) : "",
      options.browser_arguments);
  auto environment_options =
      EnvironmentOptions::make(to_wide(inputs.browser_arguments), to_wide(options.language));
  // Named so that its buffer outlives the call, which gets only a raw pointer into it. An empty
  // folder goes as null, which selects the engine's default location.
  const std::wstring user_data = to_wide(inputs.user_data_folder);
  auto entry = reinterpret_cast<EngineEntryPoint>(reinterpret_cast<void*>(engine.entry_point));
  return entry(true, engine.runtime.runtime_type, user_data.empty() ? nullptr : user_data.c_str(),
               environment_options.get(), handler);
}

}  // namespace velmora::platform::win32::wv2
