// Equips one web view with the page bridge: the injected scripts, the IPC
// scheme and the message-channel handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "shell/acl/request_gate.h"
#include "shell/bridge/page_scripts.h"
#include "support/expected.h"

namespace velmora::bridge {

struct BridgeConfig {
  const PageScripts* scripts = nullptr;  // rendered once per run
  std::string invoke_key;
  std::string window_label;
  std::string webview_label;
  // Page scripts of the program's modules, in registration order.
  std::vector<std::string> module_scripts;
  acl::RequestGate* gate = nullptr;  // borrowed; outlives the web view
  // The web view bound to webview_label, or null once it is gone.
  std::function<platform::WebView*()> find_webview;
  // One diagnostic line; empty: the process's standard error stream.
  std::function<void(std::string_view)> diagnostic;
};

// Appends the bridge's scripts to the web view's document-start scripts,
// adds the "ipc" scheme and sets the message handler.
Status equip(platform::WebViewAttributes& webview, BridgeConfig config);

}  // namespace velmora::bridge
