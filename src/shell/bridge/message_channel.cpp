#include "shell/bridge/message_channel.h"

#include "shell/bridge/channel_message.h"
#include "shell/bridge/channel_skim.h"
#include "shell/bridge/reply_encoding.h"
#include "shell/bridge/request_flow.h"
#include "shell/bridge/request_limits.h"

namespace velmora::bridge {
namespace {

// Runs the page's callback for a reply in the posting document. A copy of
// `answer`: a text found malformed later is still answered on the console.
acl::Responder callback_responder(const platform::MessageResponder& answer, std::uint32_t callback,
                                  std::uint32_t error) {
  return [answer, callback, error](const acl::Reply& reply) {
    answer(callback_answer(reply, callback, error));
  };
}

// A text past the size limit is only skimmed for its key and ids: with the
// right key it is refused through its error callback, with any other dropped.
void refuse_oversized(const BridgeHost& host, std::string_view text,
                      const platform::MessageResponder& answer) {
  const ChannelSkim skim = skim_channel_message(text);
  acl::Responder respond =
      callback_responder(answer, skim.callback.value_or(0), skim.error.value_or(0));
  if (!admit(host, skim.invoke_key, respond)) return;
  if (!skim.callback || !skim.error) {
    answer(console_error_answer(too_large_text()));
    return;
  }
  respond(acl::Reply::error(too_large_text()));
}

}  // namespace

void handle_channel_message(const BridgeHost& host, platform::PostedMessage message) {
  const auto& find_webview = host.webview.find_webview;
  if (!find_webview || find_webview() == nullptr) return;  // gone with its web view

  platform::MessageResponder answer = std::move(message.respond);
  if (!answer) return;  // nowhere to answer: the backend lost the document

  // 0. A document whose address the engine does not report is never judged
  // with another document's address (the top-level document's is always
  // reported), but as a page of an opaque origin.
  if (message.source_url.empty()) message.source_url = kUnnamedSourceUrl;
  // 1. A text past the size limit is never read as JSON. One the backend
  // did not even copy cannot be skimmed for its key: no honest page posts
  // one (its transport refuses such a call itself), so it is only told.
  if (message.too_large) {
    answer(console_error_answer(too_large_text()));
    return;
  }
  if (message.text.size() > kMaxRequestBytes) {
    refuse_oversized(host, message.text, answer);
    return;
  }
  // 2. A streaming pass reads the fields the key test and a reply need,
  // without building the payload; a failure goes to the posting document's
  // console.
  auto head = read_channel_head(message.text);
  if (!head) {
    answer(console_error_answer(head.error().message));
    return;
  }
  acl::Responder respond =
      callback_responder(answer, head->envelope.callback, head->envelope.error);
  // 3. The invoke key, before the text costs the host anything more.
  if (!admit(host, head->envelope.invoke_key, respond)) return;
  // 4. A text nested too deep is refused through the page's error callback.
  if (auto limits = check_channel_limits(*head); !limits) {
    respond(acl::Reply::error(limits.error().message));
    return;
  }
  // 5. The whole request, with the message's source as the page's address.
  auto parsed = parse_channel_message(message);
  if (!parsed) {
    answer(console_error_answer(parsed.error().message));
    return;
  }
  // 6. The gate; its reply runs the page's callback in the posting
  // document, if that document is still there by then.
  judge(host, std::move(parsed->request), respond);
}

}  // namespace velmora::bridge
