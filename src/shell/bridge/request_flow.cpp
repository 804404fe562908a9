/*
 * Lets a page request in by its invoke key, then stamps it and hands it to the gate; judge tests
 * no key itself, so admit must have returned true first.
 */
#include "shell/bridge/request_flow.h"

#include "shell/bridge/invoke_key.h"

namespace velmora::bridge {

bool admit(const BridgeHost& host, std::string_view invoke_key, acl::Responder& respond,
           std::optional<std::uint64_t> body_bytes) {
  if (test_invoke_key(host.invoke_key, invoke_key) == KeyMatch::kMatch) return true;
  if (host.diagnostic) host.diagnostic(kInvokeKeyMismatchLine);
  host.dropped->hold(std::move(respond), body_bytes);
  return false;
}

void judge(const BridgeHost& host, acl::Request request, const acl::Responder& respond) {
  // Overwrites whatever labels the request came with before the gate reads them.
  request.window_label = host.webview.window_label;
  request.webview_label = host.webview.webview_label;
  host.gate->judge(std::move(request), respond);
}

}  // namespace velmora::bridge
