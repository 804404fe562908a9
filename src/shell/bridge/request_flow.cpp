#include "shell/bridge/request_flow.h"

#include <memory>
#include <optional>

#include "shell/bridge/invoke_key.h"
#include "shell/bridge/reply_encoding.h"

namespace velmora::bridge {
namespace {

// Where a command's reply goes: kept while the gate is still deciding, sent
// to the document after that.
struct ReplySlot {
  bool gate_returned = false;
  std::optional<acl::Reply> reply;
};

}  // namespace

Flow pass_on(const BridgeHost& host, PageRequest request) {
  if (test_invoke_key(host.invoke_key, request.invoke_key) == KeyMatch::Mismatch) {
    if (host.diagnostic) host.diagnostic(kInvokeKeyMismatchLine);
    return Dropped{};
  }

  auto slot = std::make_shared<ReplySlot>();
  acl::Responder respond = [slot, find = host.find_webview, callback = request.callback,
                            error = request.error](acl::Reply reply) {
    if (!slot->gate_returned) {
      slot->reply = std::move(reply);
      return;
    }
    if (platform::WebView* webview = find ? find() : nullptr) {
      webview->evaluate_script(callback_script(reply, callback, error));
    }
  };

  acl::Request gated{std::move(request.command), host.window_label,
                     host.webview_label,         std::move(request.url),
                     std::move(request.body),    std::move(request.headers)};
  acl::GateOutcome outcome = host.gate->judge(std::move(gated), std::move(respond));
  slot->gate_returned = true;

  if (auto* reply = std::get_if<acl::Reply>(&outcome)) return std::move(*reply);
  if (slot->reply) return *std::move(slot->reply);
  return AnsweredLater{};
}

}  // namespace velmora::bridge
