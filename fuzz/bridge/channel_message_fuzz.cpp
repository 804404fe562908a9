// The message-channel parser on arbitrary texts. A message that parses is
// written out again and must parse to the same fields; the reply script for
// its payload must not fail.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/bridge/channel_message.h"
#include "shell/bridge/names.h"
#include "shell/bridge/reply_encoding.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = velmora::bridge::parse_channel_message(text);
  if (!parsed) {
    (void)velmora::bridge::console_error_script(parsed.error().message);
    return 0;
  }

  nlohmann::json headers = nlohmann::json::object();
  for (const auto& [name, value] : parsed->headers) headers[name] = value;
  nlohmann::json message = {
      {"cmd", parsed->command},
      {"callback", parsed->callback},
      {"error", parsed->error},
      {"payload", parsed->payload},
      {"options",
       {{"headers", headers}, {"customProtocolIpcBlocked", parsed->custom_protocol_ipc_blocked}}},
      {std::string(velmora::bridge::names::kInvokeKeyField), parsed->invoke_key}};
  auto again = velmora::bridge::parse_channel_message(message.dump());
  if (!again) fail("a written-out message does not parse");
  if (again->command != parsed->command || again->invoke_key != parsed->invoke_key) {
    fail("a text field changed");
  }
  if (again->callback != parsed->callback || again->error != parsed->error) {
    fail("a callback id changed");
  }
  if (again->payload != parsed->payload) fail("the payload changed");
  if (again->custom_protocol_ipc_blocked != parsed->custom_protocol_ipc_blocked) {
    fail("customProtocolIpcBlocked changed");
  }

  (void)velmora::bridge::callback_script(velmora::acl::Reply::ok(parsed->payload), parsed->callback,
                                         parsed->error);
  return 0;
}
