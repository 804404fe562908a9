// The stand-in engine's DevTools mode: the engine's interfaces answered by
// a real browser driven over the DevTools protocol at a loopback endpoint
// (VELMORA_STANDIN_DEVTOOLS=127.0.0.1:<port>), so that the client shows and
// runs real pages under Wine. Each call is logged as the stand-in logs
// calls; a call the browser has no equivalent for is logged as such.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/webview2/webview2.h"

namespace velmora::standin::devtools {

// Connects to the browser and completes `created` with an environment
// whose controllers are pages of that browser.
HRESULT start_environment(
    const std::string& endpoint,
    platform::win32::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* created);

}  // namespace velmora::standin::devtools
