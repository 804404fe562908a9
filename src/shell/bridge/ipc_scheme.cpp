#include "shell/bridge/ipc_scheme.h"

#include "shell/bridge/ipc_request.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"

namespace velmora::bridge {
namespace {

constexpr std::uint16_t kMethodNotAllowed = 405;
constexpr std::uint16_t kServerError = 500;

}  // namespace

void handle_ipc_scheme(const BridgeHost& host, platform::SchemeRequest request,
                       platform::SchemeResponder respond) {
  // 1. A CORS preflight is allowed, with any header.
  if (request.method == "OPTIONS") {
    respond(scheme_preflight());
    return;
  }
  // 2. Only a POST carries a request.
  if (request.method != "POST") {
    respond(scheme_failure(kMethodNotAllowed, kMethodNotAllowedText));
    return;
  }
  // 3. The web view it came from must still be there.
  if (!host.webview.find_webview || host.webview.find_webview() == nullptr) {
    respond(scheme_failure(kServerError, kNoWebViewText));
    return;
  }
  // 4. Parse it; the first failure is the answer.
  auto parsed = parse_ipc_request(std::move(request));
  if (!parsed) {
    respond(scheme_failure(kServerError, parsed.error().message));
    return;
  }
  // 5. Pass it on; its reply is this request's response.
  pass_on(host, *std::move(parsed), [respond = std::move(respond)](const acl::Reply& reply) {
    respond(scheme_reply(reply));
  });
}

}  // namespace velmora::bridge
