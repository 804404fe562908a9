#include "shell/bridge/message_channel.h"

#include "shell/bridge/channel_message.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"

namespace velmora::bridge {

void handle_channel_message(const BridgeHost& host, const platform::PostedMessage& message) {
  const auto& find_webview = host.webview.find_webview;
  platform::WebView* webview = find_webview ? find_webview() : nullptr;
  if (webview == nullptr) return;  // the document is gone with its web view

  // 1. and 2. Parse it, with the message's source as the page's address; a
  // failure goes to the posting document's console.
  auto parsed = parse_channel_message(message);
  if (!parsed) {
    webview->evaluate_script(console_error_script(parsed.error().message));
    return;
  }
  // 3. Pass it on; its reply runs the page's callback in the document, if
  // the web view is still there by then.
  const Envelope& envelope = parsed->envelope;
  acl::Responder respond = [find_webview, callback = envelope.callback,
                            error = envelope.error](acl::Reply reply) {
    if (platform::WebView* document = find_webview()) {
      document->evaluate_script(callback_script(reply, callback, error));
    }
  };
  pass_on(host, *std::move(parsed), std::move(respond));
}

}  // namespace velmora::bridge
