#include "shell/bridge/request_flow.h"

#include "shell/bridge/invoke_key.h"

namespace velmora::bridge {

void pass_on(const BridgeHost& host, PageRequest page_request, acl::Responder respond) {
  if (test_invoke_key(host.invoke_key, page_request.envelope.invoke_key) == KeyMatch::kMismatch) {
    if (host.diagnostic) host.diagnostic(kInvokeKeyMismatchLine);
    host.dropped->hold(std::move(respond));
    return;
  }
  acl::Request& request = page_request.request;
  request.window_label = host.webview.window_label;
  request.webview_label = host.webview.webview_label;
  host.gate->judge(std::move(request), respond);
}

}  // namespace velmora::bridge
