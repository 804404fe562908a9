#include "shell/bridge/ipc_scheme.h"

#include "shell/bridge/ipc_request.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"

namespace velmora::bridge {
namespace {

constexpr std::uint16_t kMethodNotAllowed = 405;
constexpr std::uint16_t kServerError = 500;

}  // namespace

std::optional<platform::SchemeResponse> handle_ipc_scheme(const BridgeHost& host,
                                                          const platform::SchemeRequest& request) {
  // 1. Answer a preflight (OPTIONS) with 200 and an empty body.
  if (request.method == "OPTIONS") return scheme_preflight();
  // 2. Refuse every method but POST with 405.
  if (request.method != "POST") return scheme_failure(kMethodNotAllowed, kMethodNotAllowedText);
  // 3. Fail with 500 when the sending web view is gone.
  if (!host.find_webview || host.find_webview() == nullptr) {
    return scheme_failure(kServerError, kNoWebViewText);
  }
  // 4. Parse the request; the first failure is answered 500 with its text.
  auto parsed = parse_ipc_request(request);
  if (!parsed) return scheme_failure(kServerError, parsed.error().message);
  // 5. Pass it on (invoke-key test, request gate); a reply becomes the
  // response.
  Flow flow = pass_on(host, *std::move(parsed));
  if (const auto* reply = std::get_if<acl::Reply>(&flow)) return scheme_reply(*reply);
  return std::nullopt;
}

}  // namespace velmora::bridge
