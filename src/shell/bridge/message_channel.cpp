#include "shell/bridge/message_channel.h"

#include "shell/bridge/channel_message.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"

namespace velmora::bridge {

void handle_channel_message(const BridgeHost& host, const platform::PostedMessage& message) {
  platform::WebView* webview = host.find_webview ? host.find_webview() : nullptr;
  if (webview == nullptr) return;  // the document is gone with its web view

  // 1. Parse the posted text; a failure goes to the page's console.
  auto parsed = parse_channel_message(message.text);
  if (!parsed) {
    webview->evaluate_script(console_error_script(parsed.error().message));
    return;
  }
  // 2. Build the request from the message, with the source URL the engine
  // reports as the page's address.
  auto source = url::parse(message.source_url);
  if (!source) {
    webview->evaluate_script(
        console_error_script("the message's source is not a valid URL: " + message.source_url));
    return;
  }
  PageRequest request{std::move(parsed->command),
                      parsed->callback,
                      parsed->error,
                      std::move(parsed->invoke_key),
                      *std::move(source),
                      acl::RequestBody(std::move(parsed->payload)),
                      std::move(parsed->headers)};
  // 3. Pass it on (invoke-key test, request gate); a reply runs the page's
  // success or error callback.
  Flow flow = pass_on(host, std::move(request));
  if (const auto* reply = std::get_if<acl::Reply>(&flow)) {
    webview->evaluate_script(callback_script(*reply, parsed->callback, parsed->error));
  }
}

}  // namespace velmora::bridge
