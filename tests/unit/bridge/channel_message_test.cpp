/*
 * Checks how the text and source address of a posted message become a page request, and which
 * error text comes back when they cannot. Most tests go through parse(), which runs the whole
 * parse; two also call read_channel_head(), which gives the command, callback ids, invoke key and
 * nesting depth. Together they pin down the limits on size and depth, and the order of the checks
 * where a message breaks more than one rule.
 */
#include "shell/bridge/channel_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nested_json.h"

namespace velmora::bridge {
namespace {

// ReadsAFullMessage compares this with href() character by character, so it has to be written the
// way a parsed URL prints itself.
constexpr std::string_view kSource = "https://localhost:47443/capsules";

// Fills in only the text and the source; the other members of the message keep their defaults.
// Tests that are not about the source leave it at kSource, so that a failure comes from the text.
Expected<PageRequest> parse(std::string text, std::string source = std::string(kSource)) {
  platform::PostedMessage message;
  message.text = std::move(text);
  message.source_url = std::move(source);
  return parse_channel_message(message);
}

struct FailureCase {
  std::string text;
  std::string message;
};

// Apart from the first two, each text is a complete message with one member missing or of the
// wrong kind, so only one error can apply. For the ids that covers a negative number, a fraction,
// a string and 4294967296, one more than 32 bits can hold.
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
    auto parsed = parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().message, c.message) << c.text;
  }
}

TEST(ChannelMessage, ReadsAFullMessage) {
  auto parsed =
      parse(R"({"cmd":"plugin:window|start_dragging","callback":4294967295,"error":0,)"
            R"("options":{"headers":{"x-a":"1","x-b":"2"},"customProtocolIpcBlocked":true},)"
            R"("payload":{"n":[1,2]},"__VELMORA_INVOKE_KEY__":"key"})");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->request.command_key, "plugin:window|start_dragging");
  // The two ids sit at the ends of the range, 4294967295 and 0; a zero id is a value like any
  // other and does not count as missing.
  EXPECT_EQ(parsed->envelope.callback, 4294967295u);
  EXPECT_EQ(parsed->envelope.error, 0u);
  // A braced pair that starts with a string becomes an object member in nlohmann::json, so this is
  // {"n":[1,2]}.
  EXPECT_EQ(parsed->request.body, acl::RequestBody(nlohmann::json({{"n", {1, 2}}})));
  EXPECT_EQ(parsed->envelope.invoke_key, "key");
  EXPECT_EQ(parsed->request.headers, (acl::RequestHeaders{{"x-a", "1"}, {"x-b", "2"}}));
  EXPECT_EQ(parsed->request.page_url.href(), kSource);
  // The labels are the bound web view's, filled in after the parse.
  EXPECT_EQ(parsed->request.window_label, "");
  EXPECT_EQ(parsed->request.webview_label, "");
}

// The source is read after the text, so a text that does not parse is
// reported as such whatever the source.
TEST(ChannelMessage, SourceMustBeAnAddress) {
  const std::string good = R"({"cmd":"c","callback":1,"error":2,"payload":{},)"
                           R"("__VELMORA_INVOKE_KEY__":"k"})";
  // An empty source, one without a scheme and one with a space in its host; the error repeats the
  // source as it was given.
  for (const char* source : {"", "not a url", "https://exa mple/"}) {
    auto parsed = parse(good, source);
    ASSERT_FALSE(parsed) << source;
    EXPECT_EQ(parsed.error().message,
              std::string("the message's source is not a valid URL: ") + source);
    EXPECT_EQ(parse("[]", source).error().message, "invalid message: not a JSON object");
  }
}

TEST(ChannelMessage, OptionsAndTheirMembersMayBeAbsent) {
  // Each fragment carries its own trailing comma, so the empty one leaves the member out and the
  // text is still valid JSON.
  for (const char* options : {"", R"("options":null,)", R"("options":{},)",
                              R"("options":{"headers":null,"customProtocolIpcBlocked":null},)"}) {
    const std::string text = std::string(R"({"cmd":"c","callback":1,"error":2,)") + options +
                             R"("payload":null,"__VELMORA_INVOKE_KEY__":"k"})";
    auto parsed = parse(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error().message;
    EXPECT_TRUE(parsed->request.headers.empty());
    // A payload of null counts as present and arrives as a JSON null, while a message with no
    // payload member at all is refused.
    EXPECT_EQ(parsed->request.body, acl::RequestBody(nlohmann::json(nullptr)));
  }
}

// Both arguments are pasted in as raw JSON. `key_member` brings its own leading comma, so passing
// an empty string gives a well-formed message without a key.
std::string message_with(std::string_view payload, std::string_view key_member) {
  return std::string(R"({"cmd":"c","callback":1,"error":2,"payload":)") + std::string(payload) +
         std::string(key_member) + "}";
}

constexpr std::string_view kTooDeep =
    "request body nests arrays and objects deeper than 256 levels";

// Deep payloads from a page that does not know the key: nothing about them
// may recurse, neither reading them nor throwing them away.
TEST(ChannelMessage, MillionDeepPayloadsAreRefusedWithoutRecursing) {
  for (const bool objects : {false, true}) {
    const std::string payload = testing::nested_json(1'000'000, objects);
    auto keyless = parse(message_with(payload, ""));
    ASSERT_FALSE(keyless);
    // The text is also far too deep, yet the missing key is what gets reported: that check comes
    // before the one on depth.
    EXPECT_EQ(keyless.error().message, "invalid message: field __VELMORA_INVOKE_KEY__ is missing");

    const std::string wrong_key = message_with(payload, R"(,"__VELMORA_INVOKE_KEY__":"k")");
    auto head = read_channel_head(wrong_key);
    ASSERT_TRUE(head) << head.error().message;
    EXPECT_EQ(head->envelope.invoke_key, "k");
    // The head reports the depth and does not refuse it; the refusal comes from the full parse
    // below. The message object is itself a level, hence 1,000,000 for the payload plus 1.
    EXPECT_EQ(head->depth, 1'000'001u);
    auto keyed = parse(wrong_key);
    ASSERT_FALSE(keyed);
    EXPECT_EQ(keyed.error().message, kTooDeep);
  }
}

// The 256 levels are counted below the message object: a payload of 256 gives a total depth of 257
// and is read, one of 257 gives 258 and is refused.
TEST(ChannelMessage, PayloadsNestUpTo256Levels) {
  for (const bool objects : {false, true}) {
    auto deepest =
        parse(message_with(testing::nested_json(256, objects), R"(,"__VELMORA_INVOKE_KEY__":"k")"));
    ASSERT_TRUE(deepest) << deepest.error().message;
    // dump() writes no whitespace, so equal texts show that no level was lost or changed on the
    // way.
    EXPECT_EQ(std::get<nlohmann::json>(deepest->request.body).dump(),
              testing::nested_json(256, objects));
    auto deeper =
        parse(message_with(testing::nested_json(257, objects), R"(,"__VELMORA_INVOKE_KEY__":"k")"));
    ASSERT_FALSE(deeper);
    EXPECT_EQ(deeper.error().message, kTooDeep);
  }
  // Options count from the message object too.
  auto options = parse(R"({"cmd":"c","callback":1,"error":2,"payload":0,"options":{"x":)" +
                       testing::nested_json(256, false) + R"(},"__VELMORA_INVOKE_KEY__":"k"})");
  // The message object, the options object and 256 arrays make 258 levels, the same total as the
  // refused payload above, although the array under "x" is only 256 deep.
  ASSERT_FALSE(options);
  EXPECT_EQ(options.error().message, kTooDeep);
}

TEST(ChannelMessage, TextsUpTo16MiBAreRead) {
  // The payload is an empty string, and its two quotes are the first adjacent pair in the text.
  // The filler goes in between them, so the text grows byte for byte while its structure stays the
  // same.
  const std::string frame = message_with(R"("")", R"(,"__VELMORA_INVOKE_KEY__":"k")");
  const std::size_t limit = 16u * 1024 * 1024;
  std::string fits = frame;
  fits.insert(fits.find(R"("")") + 1, limit - frame.size(), 'x');
  ASSERT_EQ(fits.size(), limit);
  auto parsed = parse(fits);
  ASSERT_TRUE(parsed) << parsed.error().message;
  // The limit covers the whole text, not the payload alone, so the payload string is shorter than
  // 16 MiB by the size of the frame around it.
  EXPECT_EQ(std::get<nlohmann::json>(parsed->request.body).get_ref<const std::string&>().size(),
            limit - frame.size());

  // One more filler byte makes 16777217, the smallest size that is refused.
  fits.insert(fits.find("xx"), "x");
  auto over = parse(fits);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "request is larger than 16777216 bytes");
}

// The head and the whole parse agree on what the text says, whatever the
// order of its members and when a member comes twice (the last one counts).
TEST(ChannelMessage, HeadAgreesWithTheWholeText) {
  // The payload holds a "cmd" and a "callback" of its own, which must not be taken for the
  // message's. The command and the key each come twice, with the payload and both ids between the
  // two keys.
  const std::string text =
      R"({"__VELMORA_INVOKE_KEY__":"first","payload":[{"cmd":"inner","callback":9}],)"
      R"("error":3,"cmd":"a","callback":7,"cmd":"b","__VELMORA_INVOKE_KEY__":"last"})";
  auto head = read_channel_head(text);
  ASSERT_TRUE(head) << head.error().message;
  EXPECT_EQ(head->command, "b");
  EXPECT_EQ(head->envelope.callback, 7u);
  EXPECT_EQ(head->envelope.error, 3u);
  EXPECT_EQ(head->envelope.invoke_key, "last");
  // Message object, payload array and the object inside it.
  EXPECT_EQ(head->depth, 3u);
  auto parsed = parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->request.command_key, "b");
  EXPECT_EQ(parsed->envelope.invoke_key, "last");
  EXPECT_EQ(parsed->request.body,
            acl::RequestBody(nlohmann::json::parse(R"([{"cmd":"inner","callback":9}])")));
}

}  // namespace
}  // namespace velmora::bridge
