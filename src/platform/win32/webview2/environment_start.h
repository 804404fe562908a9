// The call that starts the engine's environment, with the arguments the
// program gives it: the overrides applied to the profile folder and the
// argument text, the options object, the runtime's kind.
#pragma once

#include "platform/platform.h"
#include "platform/win32/runtime_detection.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::platform::win32::wv2 {

// What the engine's entry point returned; the handler is called once the
// environment is made or has failed.
HRESULT start_environment(const LoadedEngine& engine, const EngineOptions& options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace velmora::platform::win32::wv2
