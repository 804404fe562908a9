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
  // 1.
  if (request.method == "OPTIONS") return scheme_preflight();
  // 2.
  if (request.method != "POST") return scheme_failure(kMethodNotAllowed, kMethodNotAllowedText);
  // 3.
  if (!host.find_webview || host.find_webview() == nullptr) {
    return scheme_failure(kServerError, kNoWebViewText);
  }
  // 4.
  auto parsed = parse_ipc_request(request);
  if (!parsed) return scheme_failure(kServerError, parsed.error().message);
  // 5.
  Flow flow = pass_on(host, *std::move(parsed));
  if (const auto* reply = std::get_if<acl::Reply>(&flow)) return scheme_reply(*reply);
  return std::nullopt;
}

}  // namespace velmora::bridge
