#include "shell/bridge/channel_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::bridge {
namespace {

struct FailureCase {
  std::string text;
  std::string message;
};

TEST(ChannelMessage, FailuresNameWhatIsWrong) {
  const std::vector<FailureCase> cases = {
      {"",
       "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {"[]", "invalid message: not a JSON object"},
      {R"({"callback":1,"error":2,"payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field cmd is missing"},
      {R"({"cmd":7,"callback":1,"error":2,"payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field cmd must be a string"},
      {R"({"cmd":"c","error":2,"payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field callback is missing"},
      {R"({"cmd":"c","callback":-1,"error":2,"payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field callback must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":4294967296,"error":2,"payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field callback must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":1.5,"error":2,"payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field callback must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":1,"error":"2","payload":{},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field error must be an unsigned 32-bit number"},
      {R"({"cmd":"c","callback":1,"error":2,"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field payload is missing"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":[],"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field options must be an object"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":"x"},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field options.headers must be an object"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"a":1}},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field options.headers.a must be a string"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"customProtocolIpcBlocked":"yes"},"__VELMORA_INVOKE_KEY__":"k"})",
       "invalid message: field options.customProtocolIpcBlocked must be a boolean"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{}})",
       "invalid message: field __VELMORA_INVOKE_KEY__ is missing"},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{},"__VELMORA_INVOKE_KEY__":null})",
       "invalid message: field __VELMORA_INVOKE_KEY__ must be a string"},
  };
  for (const FailureCase& c : cases) {
    auto parsed = parse_channel_message(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message, c.message) << c.text;
  }
}

TEST(ChannelMessage, ReadsAFullMessage) {
  auto parsed = parse_channel_message(
      R"({"cmd":"plugin:window|start_dragging","callback":4294967295,"error":0,)"
      R"("options":{"headers":{"x-a":"1","x-b":"2"},"customProtocolIpcBlocked":true},)"
      R"("payload":{"n":[1,2]},"__VELMORA_INVOKE_KEY__":"key"})");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->command, "plugin:window|start_dragging");
  EXPECT_EQ(parsed->callback, 4294967295u);
  EXPECT_EQ(parsed->error, 0u);
  EXPECT_EQ(parsed->payload, nlohmann::json({{"n", {1, 2}}}));
  EXPECT_EQ(parsed->invoke_key, "key");
  EXPECT_EQ(parsed->headers, (acl::RequestHeaders{{"x-a", "1"}, {"x-b", "2"}}));
  EXPECT_TRUE(parsed->custom_protocol_ipc_blocked);
}

TEST(ChannelMessage, OptionsAndTheirMembersMayBeAbsent) {
  for (const char* options : {"", R"("options":null,)", R"("options":{},)",
                              R"("options":{"headers":null,"customProtocolIpcBlocked":null},)"}) {
    const std::string text = std::string(R"({"cmd":"c","callback":1,"error":2,)") + options +
                             R"("payload":null,"__VELMORA_INVOKE_KEY__":"k"})";
    auto parsed = parse_channel_message(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
    EXPECT_TRUE(parsed->headers.empty());
    EXPECT_FALSE(parsed->custom_protocol_ipc_blocked);
    EXPECT_TRUE(parsed->payload.is_null());
  }
}

}  // namespace
}  // namespace velmora::bridge
