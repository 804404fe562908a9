// The IPC scheme handler and the message-channel handler, from the request a
// backend hands over through the parse, the invoke-key test and the request
// gate to the reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "platform/fake/fake_backend.h"
#include "shell/bridge/dropped_requests.h"
#include "shell/bridge/invoke_key.h"
#include "shell/bridge/message_channel.h"

namespace velmora::bridge {
namespace {

using platform::SchemeRequest;
using platform::SchemeResponse;

constexpr std::string_view kKey = "0123456789abcdefghij";
constexpr std::string_view kPage = "https://localhost:47443/capsules";

std::string text_of(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

std::optional<std::string> header(const SchemeResponse& response, std::string_view name) {
  for (const auto& h : response.headers) {
    if (h.name == name) return h.value;
  }
  return std::nullopt;
}

SchemeRequest post(std::string command_path, std::string body = "{}",
                   std::string content_type = "application/json",
                   std::string key = std::string(kKey)) {
  SchemeRequest request;
  request.method = "POST";
  request.uri = "ipc://localhost/" + std::move(command_path);
  request.headers = {{"Content-Type", std::move(content_type)},
                     {"x-velmora-invoke-key", std::move(key)},
                     {"Origin", "https://localhost:47443"},
                     {"x-velmora-callback", "11"},
                     {"x-velmora-error", "22"}};
  request.body.assign(body.begin(), body.end());
  return request;
}

std::string channel_text(std::string_view command, std::string_view key = kKey,
                         std::string_view payload = "{}") {
  return std::string(R"({"cmd":")") + std::string(command) +
         R"(","callback":11,"error":22,"payload":)" + std::string(payload) +
         R"(,"options":{"customProtocolIpcBlocked":true},"__VELMORA_INVOKE_KEY__":")" +
         std::string(key) + "\"}";
}

// The handlers as the page bridge equips a web view with them, called as a
// backend calls them.
class HostHandlers : public ::testing::Test {
 protected:
  explicit HostHandlers(testing::EchoModule::Answer answer = testing::EchoModule::Answer::kAtOnce)
      : bridge_(std::string(kKey), answer) {
    platform::WebViewAttributes document;
    document.label = "main";
    document.url = std::string(kPage);
    webview_ = std::make_unique<platform::fake::FakeWebView>(std::move(document));
    bridge_.equip(handlers_, [this]() -> platform::WebView* { return webview_.get(); });
  }

  // The response the IPC scheme gave by the time its handler returned; a
  // later one is appended to responses_ when it comes.
  std::optional<SchemeResponse> scheme(SchemeRequest request) {
    const std::size_t before = responses_.size();
    const auto ipc = std::find_if(handlers_.schemes.begin(), handlers_.schemes.end(),
                                  [](const auto& scheme) { return scheme.name == "ipc"; });
    EXPECT_NE(ipc, handlers_.schemes.end());
    ipc->handler(std::move(request),
                 [this](SchemeResponse response) { responses_.push_back(std::move(response)); });
    EXPECT_LE(responses_.size(), before + 1);
    if (responses_.size() == before) return std::nullopt;
    return responses_.back();
  }
  // Posts `text` from the top-level document at `source`; an empty source
  // is a document the engine cannot name.
  void channel(std::string text, std::string source = std::string(kPage)) {
    platform::PostedMessage message;
    message.text = std::move(text);
    message.frame =
        source.empty() ? platform::PostingFrame::kSubframe : platform::PostingFrame::kTopLevel;
    message.source_url = std::move(source);
    message.respond = [this](platform::MessageAnswer answer) {
      answers_.push_back(std::move(answer));
    };
    handlers_.on_message(std::move(message));
  }

  // The texts of the answers given so far, console errors marked.
  std::vector<std::string> answer_texts() const {
    std::vector<std::string> texts;
    for (const auto& answer : answers_) {
      texts.push_back(answer.kind == platform::MessageAnswer::Kind::kConsoleError
                          ? "console.error: " + answer.text
                          : answer.text);
    }
    return texts;
  }

  testing::BridgeFixture bridge_;
  std::unique_ptr<platform::fake::FakeWebView> webview_;
  platform::WebViewAttributes handlers_;  // what the bridge equipped
  std::vector<SchemeResponse> responses_;
  std::vector<platform::MessageAnswer> answers_;
  std::vector<std::string>& diagnostics_ = bridge_.diagnostics;
};

TEST_F(HostHandlers, PreflightIsAllowedWithAnyHeader) {
  SchemeRequest request = post("x");
  request.method = "OPTIONS";
  auto response = scheme(request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_TRUE(response->body.empty());
  EXPECT_EQ(header(*response, "Access-Control-Allow-Headers"), "*");
  EXPECT_EQ(header(*response, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(header(*response, "Access-Control-Expose-Headers"), "x-velmora-response-status");
}

TEST_F(HostHandlers, MethodsOtherThanPostAndOptionsAreRefused) {
  for (const char* method : {"GET", "HEAD", "PUT", "DELETE", "post"}) {
    SchemeRequest request = post("x");
    request.method = method;
    auto response = scheme(request);
    ASSERT_TRUE(response) << method;
    EXPECT_EQ(response->status, 405) << method;
    EXPECT_EQ(header(*response, "Content-Type"), "text/plain");
    EXPECT_EQ(text_of(response->body), "only POST and OPTIONS are allowed");
    EXPECT_EQ(header(*response, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(*response, "Access-Control-Expose-Headers"), "x-velmora-response-status");
  }
}

TEST_F(HostHandlers, PostForAGoneWebViewFails) {
  webview_.reset();
  auto response = scheme(post("greet"));
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 500);
  EXPECT_EQ(text_of(response->body), "failed to acquire webview reference");
}

TEST_F(HostHandlers, MalformedPostGetsItsFailureAsText) {
  SchemeRequest request = post("greet");
  std::erase_if(request.headers, [](const auto& h) { return h.name == "x-velmora-invoke-key"; });
  auto response = scheme(request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 500);
  EXPECT_EQ(header(*response, "Content-Type"), "text/plain");
  EXPECT_EQ(text_of(response->body), "missing x-velmora-invoke-key header");
  EXPECT_FALSE(header(*response, "x-velmora-response-status"));
  EXPECT_EQ(header(*response, "Access-Control-Allow-Origin"), "*");
}

struct GateCase {
  std::string path;  // percent-encoded command
  std::string text;  // the error value, a JSON string
};

TEST_F(HostHandlers, GateRepliesTravelAsJsonErrors) {
  const std::vector<GateCase> cases = {
      {"plugin%3Awindow%7Cstart_dragging",
       R"("Command plugin:window|start_dragging not allowed by ACL")"},
      {"plugin%3Aopener%7Copen_url", R"("Command plugin:opener|open_url not allowed by ACL")"},
      {"greet", R"("Command greet not found")"},
      {"", R"("Command  not found")"},
  };
  for (const GateCase& c : cases) {
    auto response = scheme(post(c.path));
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(header(*response, "Content-Type"), "application/json");
    EXPECT_EQ(header(*response, "x-velmora-response-status"), "error");
    EXPECT_EQ(header(*response, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(header(*response, "Access-Control-Expose-Headers"), "x-velmora-response-status");
    EXPECT_EQ(text_of(response->body), c.text);
  }
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(HostHandlers, SuccessfulRepliesCarryJsonOrBytes) {
  auto json = scheme(post("plugin%3Aecho%7Cnow", R"({"a":[1,"\u2028"]})"));
  ASSERT_TRUE(json);
  EXPECT_EQ(header(*json, "x-velmora-response-status"), "ok");
  EXPECT_EQ(header(*json, "Content-Type"), "application/json");
  EXPECT_EQ(nlohmann::json::parse(text_of(json->body)),
            nlohmann::json::parse(R"({"a":[1,"\u2028"]})"));

  auto raw =
      scheme(post("plugin%3Aecho%7Cnow", std::string("\x00\xFF", 2), "application/octet-stream"));
  ASSERT_TRUE(raw);
  EXPECT_EQ(header(*raw, "x-velmora-response-status"), "ok");
  EXPECT_EQ(header(*raw, "Content-Type"), "application/octet-stream");
  EXPECT_EQ(raw->body, (std::vector<std::uint8_t>{0x00, 0xFF}));
}

TEST_F(HostHandlers, EmptyJsonBodyReachesTheCommandAsAnEmptyObject) {
  ASSERT_TRUE(scheme(post("plugin%3Aecho%7Cnow", "")));
  ASSERT_EQ(bridge_.echo().bodies.size(), 1u);
  EXPECT_EQ(bridge_.echo().bodies[0], acl::RequestBody(nlohmann::json::object()));
}

TEST_F(HostHandlers, WrongInvokeKeyIsDroppedWithOneLineThatNamesNoKey) {
  const std::vector<std::string> wrong_keys = {"", "0123456789abcdefghiX", "0123456789abcdefghi",
                                               "0123456789abcdefghijk"};
  for (const std::string& key : wrong_keys) {
    diagnostics_.clear();
    EXPECT_FALSE(scheme(post("plugin%3Aecho%7Cnow", "{}", "application/json", key))) << key;
    channel(channel_text("plugin:echo|now", key));
    EXPECT_TRUE(webview_->evaluated.empty()) << key;
    EXPECT_TRUE(bridge_.echo().bodies.empty()) << key;
    ASSERT_EQ(diagnostics_.size(), 2u) << key;
    for (const std::string& line : diagnostics_) {
      EXPECT_EQ(line, kInvokeKeyMismatchLine);
      EXPECT_EQ(line.find(kKey), std::string::npos);
      if (!key.empty()) {
        EXPECT_EQ(line.find(key), std::string::npos);
      }
    }
  }
}

// Past the limits: a request with a wrong key is dropped like any other,
// before its body is read or its payload built; one with the right key is
// answered with the limit it broke.
TEST_F(HostHandlers, RequestsPastTheLimitsAreRefusedOnlyWithTheRightKey) {
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  const std::string too_deep = "request body nests arrays and objects deeper than 256 levels";
  std::size_t reads = 0;
  const auto unread = [&reads](std::string key) {
    SchemeRequest request = post("plugin%3Aecho%7Cnow", "", "application/json", std::move(key));
    request.read_body = [&reads](std::size_t max_bytes) {
      ++reads;
      return std::vector<std::uint8_t>(max_bytes, ' ');
    };
    return request;
  };

  // Texts past the size limit are only skimmed for the key.
  const std::string huge = R"(")" + std::string(20'000'000, 'x') + R"(")";
  std::string keyless = channel_text("plugin:echo|now", "", huge);
  keyless.erase(keyless.find(R"(,"__VELMORA_INVOKE_KEY__")"));
  keyless += "}";

  EXPECT_FALSE(scheme(unread("wrong")));
  EXPECT_FALSE(scheme(post("plugin%3Aecho%7Cnow", deep, "application/json", "wrong")));
  channel(channel_text("plugin:echo|now", "wrong", deep));
  channel(channel_text("plugin:echo|now", "wrong", huge));
  channel(keyless);
  EXPECT_EQ(reads, 0u);
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(diagnostics_, std::vector<std::string>(5, std::string(kInvokeKeyMismatchLine)));

  auto large = scheme(unread(std::string(kKey)));
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 500);
  EXPECT_EQ(text_of(large->body), "request is larger than 16777216 bytes");
  EXPECT_EQ(reads, 1u);
  auto nested = scheme(post("plugin%3Aecho%7Cnow", deep));
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->status, 500);
  EXPECT_EQ(text_of(nested->body), too_deep);
  channel(channel_text("plugin:echo|now", kKey, deep));
  channel(
      channel_text("plugin:echo|now", kKey, R"(")" + std::string(16u * 1024 * 1024, 'x') + R"(")"));
  EXPECT_EQ(answer_texts(), (std::vector<std::string>{
                                R"({"id":22,"value":")" + too_deep + R"("})",
                                R"({"id":22,"value":"request is larger than 16777216 bytes"})"}));
  EXPECT_TRUE(bridge_.echo().bodies.empty());
}

// The channel's limits at their edges, each answered where the page gets
// it: the deepest and the largest keyed texts reach the module, one level or
// one byte more rejects the call through its error callback, a text with no
// error id to answer through and one the backend did not copy are told on
// the console.
TEST_F(HostHandlers, ChannelLimitsAreAnsweredAtTheirEdges) {
  const std::size_t limit = 16u * 1024 * 1024;
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // A string payload that makes the whole keyed text `size` bytes long.
  const auto of_size = [](std::size_t size) {
    const std::size_t around = channel_text("plugin:echo|now", kKey, R"("")").size();
    return channel_text("plugin:echo|now", kKey, '"' + std::string(size - around, 'x') + '"');
  };
  struct Case {
    std::string name;
    std::string text;
    std::string answer;  // its start
  };
  std::string no_error_id = of_size(limit + 1);
  no_error_id.replace(no_error_id.find(R"("error":22)"), 10, R"("errox":22)");
  const std::vector<Case> cases = {
      {"payload 256 deep", channel_text("plugin:echo|now", kKey, nested(256)),
       R"({"id":11,"value":[[[)"},
      {"payload 257 deep", channel_text("plugin:echo|now", kKey, nested(257)),
       R"({"id":22,"value":"request body nests arrays and objects deeper than 256 levels"})"},
      {"text of the limit", of_size(limit), R"({"id":11,"value":"xxx)"},
      {"text a byte over", of_size(limit + 1),
       R"({"id":22,"value":"request is larger than 16777216 bytes"})"},
      {"over, without an error id", no_error_id,
       "console.error: request is larger than 16777216 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    channel(c.text);
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_TRUE(answer_texts()[0].starts_with(c.answer)) << answer_texts()[0].substr(0, 200);
  }

  answers_.clear();
  platform::PostedMessage uncopied;
  uncopied.too_large = true;
  uncopied.frame = platform::PostingFrame::kTopLevel;
  uncopied.respond = [this](platform::MessageAnswer answer) {
    answers_.push_back(std::move(answer));
  };
  handlers_.on_message(std::move(uncopied));
  EXPECT_EQ(answer_texts(),
            std::vector<std::string>{"console.error: request is larger than 16777216 bytes"});
  EXPECT_EQ(handlers_.max_message_bytes, limit);
}

TEST_F(HostHandlers, ChannelRepliesGoBackToThePostingDocument) {
  channel(channel_text("plugin:window|start_dragging"));
  channel(channel_text("greet"));
  channel(channel_text("plugin:echo|now", kKey, R"({"n":1})"));
  EXPECT_EQ(answer_texts(),
            (std::vector<std::string>{
                R"({"id":22,"value":"Command plugin:window|start_dragging not allowed by ACL"})",
                R"({"id":22,"value":"Command greet not found"})", R"({"id":11,"value":{"n":1}})"}));
  // Nothing runs in the top-level document on the side.
  EXPECT_TRUE(webview_->evaluated.empty());
}

TEST_F(HostHandlers, UnparsableChannelTextIsReportedToTheConsole) {
  channel(R"({"cmd":"greet"})");
  channel("not json");
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_EQ(answer_texts()[0], "console.error: invalid message: field callback is missing");
  EXPECT_TRUE(answer_texts()[1].starts_with("console.error: [json.exception.parse_error.101]"))
      << answer_texts()[1];
  EXPECT_TRUE(bridge_.echo().bodies.empty());
}

// The gate judges a message by the address the engine reports as its
// source, not by the document the web view shows (a remote page here): a
// command granted to local pages only runs for a message from the app-local
// origin and is refused for one from a remote page.
TEST_F(HostHandlers, ChannelRequestsCarryTheSourceAddressToTheGate) {
  channel(channel_text("plugin:echo|local", kKey, "[1]"), "velmora://localhost/index.html");
  channel(channel_text("plugin:echo|local", kKey, "[2]"), std::string(kPage));
  channel(channel_text("plugin:echo|now", kKey, "[3]"), "velmora://localhost/index.html");
  EXPECT_EQ(answer_texts(),
            (std::vector<std::string>{
                R"({"id":11,"value":[1]})",
                R"({"id":22,"value":"Command plugin:echo|local not allowed by ACL"})",
                R"({"id":22,"value":"Command plugin:echo|now not allowed by ACL"})"}));
}

// A document the engine cannot name (a frame, on WebKitGTK) is never
// classified with another document's address but as a page of an opaque
// origin: a command granted to the top-level document's address is refused
// with the gate's text, an unknown one is not found, and neither reaches a
// module.
TEST_F(HostHandlers, ChannelMessagesFromUnnamedDocumentsGetTheGatesAnswers) {
  channel(channel_text("plugin:echo|now", kKey, R"({"n":1})"), "");
  channel(channel_text("plugin:echo|local", kKey, "[1]"), "");
  channel(channel_text("greet"), "");
  EXPECT_EQ(answer_texts(),
            (std::vector<std::string>{
                R"({"id":22,"value":"Command plugin:echo|now not allowed by ACL"})",
                R"({"id":22,"value":"Command plugin:echo|local not allowed by ACL"})",
                R"({"id":22,"value":"Command greet not found"})"}));
  EXPECT_TRUE(bridge_.echo().bodies.empty());
}

TEST_F(HostHandlers, ChannelFetchIsServedByTheBridgeNotAnsweredAsNotFound) {
  struct Case {
    std::optional<std::string> id;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"7", "no channel data for id 7"},
      {std::nullopt, "header x-velmora-channel-id is missing"},
      {"-1", "header x-velmora-channel-id must be an unsigned 32-bit number"},
      {"4294967296", "header x-velmora-channel-id must be an unsigned 32-bit number"},
      {"", "header x-velmora-channel-id must be an unsigned 32-bit number"},
      {"7x", "header x-velmora-channel-id must be an unsigned 32-bit number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id ? "id " + *c.id : std::string("no id"));
    SchemeRequest request = post("plugin%3A__velmora_channel%7Cfetch");
    if (c.id) request.headers.push_back({"X-Velmora-Channel-Id", *c.id});
    const auto response = scheme(std::move(request));
    ASSERT_TRUE(response);
    EXPECT_EQ(header(*response, "x-velmora-response-status"), "error");
    EXPECT_EQ(text_of(response->body), nlohmann::json(c.reply).dump());
  }
  // Over the channel too: the options' headers name the channel.
  channel(R"({"cmd":"plugin:__velmora_channel|fetch","callback":11,"error":22,"payload":null,)"
          R"("options":{"headers":{"x-velmora-channel-id":"3"}},"__VELMORA_INVOKE_KEY__":")" +
          std::string(kKey) + "\"}");
  EXPECT_EQ(answer_texts(),
            std::vector<std::string>{R"({"id":22,"value":"no channel data for id 3"})"});
}

// Requests dropped for a wrong key stay unanswered, but no more than the
// cap per document, and none once their document is replaced.
TEST_F(HostHandlers, DroppedRequestsAreCappedAndGoWithTheirDocument) {
  const std::size_t cap = DroppedRequests::kCapPerDocument;
  std::vector<std::weak_ptr<int>> held;
  auto send_wrong_key = [&](bool over_channel) {
    auto token = std::make_shared<int>(0);
    held.push_back(token);
    if (over_channel) {
      platform::PostedMessage message;
      message.text = channel_text("plugin:echo|now", "wrong-key");
      message.frame = platform::PostingFrame::kTopLevel;
      message.source_url = std::string(kPage);
      message.respond = [token, this](platform::MessageAnswer answer) {
        answers_.push_back(std::move(answer));
      };
      handlers_.on_message(std::move(message));
      return;
    }
    const auto ipc = std::find_if(handlers_.schemes.begin(), handlers_.schemes.end(),
                                  [](const auto& scheme) { return scheme.name == "ipc"; });
    ipc->handler(
        post("plugin%3Aecho%7Cnow", "{}", "application/json", "wrong-key"),
        [token, this](SchemeResponse response) { responses_.push_back(std::move(response)); });
  };
  auto live = [&] {
    return static_cast<std::size_t>(
        std::count_if(held.begin(), held.end(), [](const auto& w) { return !w.expired(); }));
  };

  for (std::size_t i = 0; i < cap; ++i) send_wrong_key(i % 2 == 0);
  EXPECT_EQ(live(), cap);
  // One more pushes out the oldest, not the newest.
  send_wrong_key(true);
  EXPECT_EQ(live(), cap);
  EXPECT_TRUE(held.front().expired());
  EXPECT_FALSE(held.back().expired());
  // None was ever answered.
  EXPECT_TRUE(responses_.empty());
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(bridge_.echo().bodies.empty());

  // A new document: everything the old one held is released.
  ASSERT_TRUE(handlers_.on_document_change);
  handlers_.on_document_change();
  EXPECT_EQ(live(), 0u);
  // A right key still gets its answer afterwards.
  channel(channel_text("greet"));
  EXPECT_EQ(answer_texts(),
            std::vector<std::string>{R"({"id":22,"value":"Command greet not found"})"});
}

// What held requests keep alive in the engine is bounded in bytes too: a
// request whose body the engine does not size, or one alone past the
// budget, is released at once; a newer one pushes out older ones until the
// held bodies fit. None is ever answered.
TEST_F(HostHandlers, DroppedRequestsAreBoundedInBodyBytes) {
  const std::uint64_t budget = DroppedRequests::kBodyBytesPerDocument;
  std::vector<std::weak_ptr<int>> held;
  auto send_wrong_key = [&](std::optional<std::uint64_t> body_size) {
    auto token = std::make_shared<int>(0);
    held.push_back(token);
    SchemeRequest request = post("plugin%3Aecho%7Cnow", "", "application/json", "wrong-key");
    request.read_body = [](std::size_t) -> std::vector<std::uint8_t> {
      ADD_FAILURE() << "a wrong key's body was read";
      return {};
    };
    request.body_size = body_size;
    const auto ipc = std::find_if(handlers_.schemes.begin(), handlers_.schemes.end(),
                                  [](const auto& scheme) { return scheme.name == "ipc"; });
    ipc->handler(std::move(request), [token, this](SchemeResponse response) {
      responses_.push_back(std::move(response));
    });
  };
  auto still_held = [&] {
    std::vector<bool> out;
    for (const auto& token : held) out.push_back(!token.expired());
    return out;
  };

  send_wrong_key(budget / 2);
  send_wrong_key(std::nullopt);
  send_wrong_key(budget + 1);
  send_wrong_key(budget / 2);
  EXPECT_EQ(still_held(), (std::vector<bool>{true, false, false, true}));
  // One byte more than the budget leaves pushes out the oldest.
  send_wrong_key(1);
  EXPECT_EQ(still_held(), (std::vector<bool>{false, false, false, true, true}));
  EXPECT_TRUE(responses_.empty());
}

class LaterReplies : public HostHandlers {
 protected:
  LaterReplies() : HostHandlers(testing::EchoModule::Answer::kLater) {}
};

// Each reply goes back the way its request came: the IPC scheme's as the
// response to the pending request, the channel's through the callback.
TEST_F(LaterReplies, GoBackThroughTheTransportTheRequestCameBy) {
  EXPECT_FALSE(scheme(post("plugin%3Aecho%7Clater", "[1]")));
  channel(channel_text("plugin:echo|later", kKey, "[2]"));
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(responses_.empty());
  ASSERT_EQ(bridge_.echo().pending.size(), 2u);
  for (auto& release : bridge_.echo().pending) release();
  ASSERT_EQ(responses_.size(), 1u);
  EXPECT_EQ(responses_[0].status, 200);
  EXPECT_EQ(header(responses_[0], "x-velmora-response-status"), "ok");
  EXPECT_EQ(text_of(responses_[0].body), "[1]");
  EXPECT_EQ(answer_texts(), std::vector<std::string>{R"({"id":11,"value":[2]})"});
}

}  // namespace
}  // namespace velmora::bridge
