// What the host side of one web view's bridge works with: the run's invoke
// key, the labels it is bound to, the request gate, and the way back into
// the web view.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/acl/request_gate.h"

namespace velmora::bridge {

struct BridgeHost {
  std::string invoke_key;
  std::string window_label;
  std::string webview_label;
  acl::RequestGate* gate = nullptr;  // borrowed; outlives the web view
  // The web view bound to webview_label, or null once it is gone.
  std::function<platform::WebView*()> find_webview;
  // Writes one diagnostic line (the process's standard error stream).
  std::function<void(std::string_view)> diagnostic;
};

}  // namespace velmora::bridge
