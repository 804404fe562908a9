// The message-channel parser on arbitrary texts. A message that parses is
// written out again and must parse to the same request and envelope; the
// reply script for its payload must not fail.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "shell/bridge/channel_message.h"
#include "shell/bridge/names.h"
#include "shell/bridge/reply_encoding.h"

namespace {

// The source the engine names; the fuzzed part is the posted text.
const std::string kSource = "https://localhost:47443/";

// A text the top-level document posted.
velmora::platform::PostedMessage posted(std::string text) {
  velmora::platform::PostedMessage message;
  message.text = std::move(text);
  message.frame = velmora::platform::PostingFrame::kTopLevel;
  message.source_url = kSource;
  return message;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = velmora::bridge::parse_channel_message(posted(text));
  if (!parsed) {
    (void)velmora::bridge::answer_script(
        velmora::bridge::console_error_answer(parsed.error().message));
    return 0;
  }
  const velmora::bridge::Envelope& envelope = parsed->envelope;
  const velmora::acl::Request& request = parsed->request;
  const nlohmann::json& payload = std::get<nlohmann::json>(request.body);

  nlohmann::json headers = nlohmann::json::object();
  for (const auto& [name, value] : request.headers) headers[name] = value;
  nlohmann::json message = {
      {"cmd", request.command_key},
      {"callback", envelope.callback},
      {"error", envelope.error},
      {"payload", payload},
      {"options", {{"headers", headers}}},
      {std::string(velmora::bridge::names::kInvokeKeyField), envelope.invoke_key}};
  auto again = velmora::bridge::parse_channel_message(posted(message.dump()));
  if (!again) fail("a written-out message does not parse");
  if (again->request.command_key != request.command_key ||
      again->envelope.invoke_key != envelope.invoke_key) {
    fail("a text field changed");
  }
  if (again->envelope.callback != envelope.callback || again->envelope.error != envelope.error) {
    fail("a callback id changed");
  }
  if (again->request.body != request.body) fail("the payload changed");
  if (again->request.headers != request.headers) fail("the headers changed");
  if (!(again->request.page_url == request.page_url)) fail("the source changed");

  (void)velmora::bridge::answer_script(velmora::bridge::callback_answer(
      velmora::acl::Reply::ok(payload), envelope.callback, envelope.error));
  return 0;
}
