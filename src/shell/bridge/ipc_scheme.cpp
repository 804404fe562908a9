#include "shell/bridge/ipc_scheme.h"

#include "shell/bridge/ipc_request.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"

namespace velmora::bridge {
namespace {

constexpr std::uint16_t kMethodNotAllowed = 405;
constexpr std::uint16_t kServerError = 500;

}  // namespace

std::size_t handle_ipc_scheme(const BridgeHost& host, platform::SchemeRequest request,
                              const platform::SchemeResponder& respond) {
  // 1. A CORS preflight is allowed, with any header.
  if (request.method == "OPTIONS") {
    respond(scheme_preflight());
    return 0;
  }
  // 2. Only a POST carries a request.
  if (request.method != "POST") {
    respond(scheme_failure(kMethodNotAllowed, kMethodNotAllowedText));
    return 0;
  }
  // 3. The web view it came from must still be there.
  if (!host.webview.find_webview || host.webview.find_webview() == nullptr) {
    respond(scheme_failure(kServerError, kNoWebViewText));
    return 0;
  }
  // 4. Parse its address and headers; the first failure is the answer.
  auto head = parse_ipc_head(request);
  if (!head) {
    respond(scheme_failure(kServerError, head.error().message));
    return 0;
  }
  // 5. The invoke key, before the body is read.
  acl::Responder reply_to_page = [respond](const acl::Reply& reply) {
    respond(scheme_reply(reply));
  };
  // A dropped request keeps its body alive in the engine while it is held.
  const std::optional<std::uint64_t> body_bytes =
      request.read_body ? request.body_size : std::optional<std::uint64_t>(request.body.size());
  if (!admit(host, head->request.envelope.invoke_key, reply_to_page, body_bytes)) return 0;
  // 6. The body, within the request limits; a failure is the answer.
  auto bytes = read_ipc_body(request);
  if (!bytes) {
    respond(scheme_failure(kServerError, bytes.error().message));
    return 0;
  }
  const std::size_t size = bytes->size();
  auto body = parse_ipc_body(head->content_type, *std::move(bytes));
  if (!body) {
    respond(scheme_failure(kServerError, body.error().message));
    return size;
  }
  // 7. The gate; its reply is this request's response.
  head->request.request.body = *std::move(body);
  judge(host, std::move(head->request.request), reply_to_page);
  return size;
}

}  // namespace velmora::bridge
