// What the host side of one web view's bridge works with. The page bridge
// builds it once, when it equips the web view, and its IPC scheme handler
// and message-channel handler share it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/acl/request_gate.h"
#include "shell/bridge/dropped_requests.h"

namespace velmora::bridge {

// The web view a bridge serves.
struct WebViewBinding {
  std::string window_label;
  std::string webview_label;
  // The bound web view, or null once it is gone.
  std::function<platform::WebView*()> find_webview;
};

struct BridgeHost {
  std::string invoke_key;            // the run's
  acl::RequestGate* gate = nullptr;  // borrowed; outlives the web view
  WebViewBinding webview;
  // Writes one diagnostic line (the process's standard error stream).
  std::function<void(std::string_view)> diagnostic;
  // Responders of requests with a wrong invoke key, held unanswered.
  std::shared_ptr<DroppedRequests> dropped = std::make_shared<DroppedRequests>();
};

}  // namespace velmora::bridge
