#include "shell/bridge/message_channel.h"

#include "shell/bridge/channel_message.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"

namespace velmora::bridge {

void handle_channel_message(const BridgeHost& host, platform::PostedMessage message) {
  const auto& find_webview = host.webview.find_webview;
  if (!find_webview || find_webview() == nullptr) return;  // gone with its web view

  platform::MessageResponder answer = std::move(message.respond);
  if (!answer) return;  // nowhere to answer: the backend lost the document

  // 0. A document whose address the engine does not report is never judged
  // with another document's address (the top-level document's is always
  // reported), but as a page of an opaque origin.
  if (message.source_url.empty()) message.source_url = kUnnamedSourceUrl;
  // 1. and 2. Parse it, with the message's source as the page's address; a
  // failure goes to the posting document's console.
  auto parsed = parse_channel_message(message);
  if (!parsed) {
    answer(console_error_answer(parsed.error().message));
    return;
  }
  // 3. Pass it on; its reply runs the page's callback in the posting
  // document, if that document is still there by then.
  const Envelope& envelope = parsed->envelope;
  acl::Responder respond = [answer = std::move(answer), callback = envelope.callback,
                            error = envelope.error](const acl::Reply& reply) {
    answer(callback_answer(reply, callback, error));
  };
  pass_on(host, *std::move(parsed), std::move(respond));
}

}  // namespace velmora::bridge
