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

  // 0. Only a document whose address the engine reports is classified; the
  // top-level document's always is.
  if (message.source_url.empty()) {
    answer(console_error_answer(kUnknownSourceText));
    return;
  }
  // 1. A streaming pass reads the fields the key test and a reply need,
  // without building the payload; a failure goes to the posting document's
  // console.
  auto head = read_channel_head(message.text);
  if (!head) {
    answer(console_error_answer(head.error().message));
    return;
  }
  // A copy: a text the last step finds malformed is still answered on the
  // console, with no callback.
  acl::Responder respond = [answer, callback = head->envelope.callback,
                            error = head->envelope.error](const acl::Reply& reply) {
    answer(callback_answer(reply, callback, error));
  };
  // 2. The invoke key, before the text costs the host anything more.
  if (!admit(host, head->envelope.invoke_key, respond)) return;
  // 3. A text past the limits is refused through the page's error callback.
  if (auto limits = check_channel_limits(*head); !limits) {
    respond(acl::Reply::error(limits.error().message));
    return;
  }
  // 4. The whole request, with the message's source as the page's address.
  auto parsed = parse_channel_message(message);
  if (!parsed) {
    answer(console_error_answer(parsed.error().message));
    return;
  }
  // 5. The gate; its reply runs the page's callback in the posting
  // document, if that document is still there by then.
  judge(host, std::move(parsed->request), respond);
}

}  // namespace velmora::bridge
