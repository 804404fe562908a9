/*
 * Sends requests through a RequestGate whose modules and app handler record what reaches them. A
 * module command needs a matching grant before its module sees it, except for the channel fetch; a
 * bare command goes to the app's handler, and needs a grant only when the grants declare an app
 * manifest. What nobody handles is answered by the gate as not found. The fixtures differ only in
 * the GrantSet they pass to RequestGateTest, which builds the authority, the registry and the gate
 * from it.
 */
#include "shell/acl/request_gate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "permissions/catalogue.h"
#include "shell/acl/command_key.h"
#include "shell/scheme_names.h"
#include "test_url.h"

namespace velmora::acl {
namespace {

using testing::parse_url;

// This page is on localhost, yet it is remote under windows_rules, because its host does not begin
// with a registered scheme's name.
constexpr std::string_view kRemotePage = "https://localhost:47443/capsules/today";
constexpr std::string_view kLocalPage = "http://velmora.localhost/index.html";

OriginRules windows_rules() {
  return {platform::CustomSchemeForm::kHttpLocalhostHost,
          std::string(shell::kAppLocalScheme),
          {std::string(shell::kAppLocalScheme), std::string(shell::kIpcScheme)}};
}

// The page is remote unless a test names another, so a grant with a local context does not apply
// by default.
Request request(std::string key, std::string_view page = kRemotePage, std::string window = "main",
                std::string webview = "main") {
  return {std::move(key),           std::move(window),
          std::move(webview),       parse_url(std::string(page)),
          nlohmann::json::object(), {}};
}

// Takes the commands it knows and records every call it sees.
class RecordingModule : public CommandModule {
 public:
  explicit RecordingModule(std::set<std::string> commands) : commands_(std::move(commands)) {}

  // The call is recorded before the command is looked up, so a test also sees calls the module
  // turned down. Those return without responding, which leaves the one reply to the gate.
  Handling handle(ModuleCall call) override {
    calls.push_back(call.command_name);
    grant_counts.push_back(call.grants.size());
    if (!commands_.contains(call.command_name)) return Handling::kNotHandled;
    // The reply repeats the full key, which shows that the module gets the whole request besides
    // the bare command name.
    call.respond(Reply::ok(nlohmann::json(call.request.command_key)));
    return Handling::kHandled;
  }

  std::vector<std::string> calls;
  std::vector<std::size_t> grant_counts;

 private:
  std::set<std::string> commands_;
};

class RecordingApp : public AppCommandHandler {
 public:
  Handling handle(AppCall call) override {
    calls.push_back(call.request.command_key);
    if (call.request.command_key != "greet") return Handling::kNotHandled;
    call.respond(Reply::ok(nlohmann::json("hello")));
    return Handling::kHandled;
  }
  std::vector<std::string> calls;
};

class RequestGateTest : public ::testing::Test {
 protected:
  // The default argument lets TEST_F create the fixture without grants, while derived fixtures
  // pass their own.
  explicit RequestGateTest(GrantSet grants = {})
      : authority_(AccessAuthority(permissions::build_catalogue(), std::move(grants))) {
    EXPECT_TRUE(modules_.add("opener", opener_));
    EXPECT_TRUE(modules_.add(std::string(kChannelModule), channel_));
  }

  // The one reply the request got while the gate ran; a second one fails
  // the test.
  std::optional<Reply> judge(Request r) {
    std::optional<Reply> answer;
    // The callback writes to a local variable, so the gate must answer before judge returns. A
    // request that got no reply yields an empty optional, which equals no Reply and fails the
    // comparison.
    gate_.judge(std::move(r), [&answer](Reply reply) {
      EXPECT_FALSE(answer) << "a second reply: " << std::get<nlohmann::json>(reply.value);
      answer = std::move(reply);
    });
    return answer;
  }

  std::shared_ptr<RecordingModule> opener_ =
      std::make_shared<RecordingModule>(std::set<std::string>{"open_url"});
  std::shared_ptr<RecordingModule> channel_ =
      std::make_shared<RecordingModule>(std::set<std::string>{"fetch"});
  RecordingApp app_;
  SharedAuthority authority_;
  ModuleRegistry modules_;
  // Declared last because members are constructed in order of declaration and the gate's
  // initializer uses the ones above.
  RequestGate gate_{authority_, modules_, app_, windows_rules()};
};

// With no grants, each module key is refused from local and remote pages alike. The text quotes
// the key as it came, including "|extra", and is the same for a module that does not exist, so the
// reply does not tell which modules there are.
TEST_F(RequestGateTest, RefusesEveryModuleCommandWithTheFullKey) {
  const std::string keys[] = {
      "plugin:opener|open_url",
      "plugin:opener|open_path",
      "plugin:opener|reveal_item_in_dir",
      "plugin:window|set_title",
      "plugin:window|start_dragging",
      "plugin:window|internal_toggle_maximize",
      "plugin:event|listen",
      "plugin:tray|new",
      "plugin:nosuchmodule|anything",
      "plugin:opener",
      "plugin:",
      "plugin:opener|open_url|extra",
  };
  const std::string_view pages[] = {kRemotePage, kLocalPage, "http://ipc.localhost/x",
                                    "https://velmora.localhost/", "about:blank"};
  for (const auto& key : keys) {
    for (std::string_view page : pages) {
      SCOPED_TRACE(key + " from " + std::string(page));
      EXPECT_EQ(judge(request(key, page, "main", "side")),
                Reply::error("Command " + key + " not allowed by ACL"));
    }
  }
  // The refusal comes before dispatch, so neither the module nor the app's handler has seen a
  // call.
  EXPECT_TRUE(opener_->calls.empty());
  EXPECT_TRUE(app_.calls.empty());
}

// A key without the exact prefix is a bare command. No app manifest is declared, so it reaches the
// app's handler without a grant, is not handled there and is then answered by the gate. The empty
// key leaves two spaces in the text.
TEST_F(RequestGateTest, AnswersKeysWithoutThePrefixAsNotFound) {
  const std::pair<std::string, std::string> cases[] = {
      {"open_url", "Command open_url not found"},
      {"Plugin:opener|open_url", "Command Plugin:opener|open_url not found"},
      {"PLUGIN:window|set_title", "Command PLUGIN:window|set_title not found"},
      {"plugin;opener|open_url", "Command plugin;opener|open_url not found"},
      {"plugin", "Command plugin not found"},
      {"", "Command  not found"},
  };
  for (const auto& [key, text] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(judge(request(key)), Reply::error(text));
  }
  ASSERT_EQ(app_.calls.size(), std::size(cases));
  EXPECT_EQ(app_.calls.back(), "");
}

// The dump includes the quotation marks, which shows that the value is a plain JSON string and not
// an object.
TEST_F(RequestGateTest, RefusalValueIsAJsonString) {
  const std::optional<Reply> reply = judge(request("plugin:opener|open_url"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->kind, ReplyKind::kError);
  EXPECT_EQ(std::get<nlohmann::json>(reply->value).dump(),
            R"("Command plugin:opener|open_url not allowed by ACL")");
}

TEST_F(RequestGateTest, ChannelFetchPassesTheGate) {
  // The module answers with the key it was given.
  const Reply fetched = Reply::ok(nlohmann::json(std::string(kChannelFetchCommand)));
  for (std::string_view page : {kRemotePage, kLocalPage}) {
    EXPECT_EQ(judge(request(std::string(kChannelFetchCommand), page)), fetched);
  }
  EXPECT_EQ(channel_->calls, (std::vector<std::string>{"fetch", "fetch"}));
  // No grant exists for the fetch, so the module is called with an empty grant list, for the
  // remote page as well as the local one.
  EXPECT_EQ(channel_->grant_counts, (std::vector<std::size_t>{0, 0}));
}

TEST_F(RequestGateTest, TheAppsOwnHandlerTakesBareCommands) {
  EXPECT_EQ(judge(request("greet")), Reply::ok(nlohmann::json("hello")));
  EXPECT_EQ(app_.calls, std::vector<std::string>{"greet"});
}

// Each key is granted to the window "main" on local pages, without webview patterns or a scope.
// "absent" has a grant but no module, so a request for it passes the access check and fails only
// at the lookup of the module.
GrantSet opener_grants() {
  GrantSet grants;
  for (const char* key : {"plugin:opener|open_url", "plugin:opener|open_path",
                          "plugin:absent|open_url", "plugin:__velmora_channel|fetch"}) {
    grants.allowed_commands[key].push_back(
        {ExecutionContext::local(), {wildcard::Pattern("main")}, {}, std::nullopt});
  }
  return grants;
}

class GrantedGateTest : public RequestGateTest {
 protected:
  GrantedGateTest() : RequestGateTest(opener_grants()) {}
};

TEST_F(GrantedGateTest, GrantedCommandsReachTheirModuleWithTheGrantList) {
  EXPECT_EQ(judge(request("plugin:opener|open_url", kLocalPage)),
            Reply::ok(nlohmann::json("plugin:opener|open_url")));
  EXPECT_EQ(opener_->calls, std::vector<std::string>{"open_url"});
  EXPECT_EQ(opener_->grant_counts, std::vector<std::size_t>{1});
  // The grant's window pattern and local context must both match.
  EXPECT_EQ(judge(request("plugin:opener|open_url", kLocalPage, "other", "other")),
            Reply::error("Command plugin:opener|open_url not allowed by ACL"));
  EXPECT_EQ(judge(request("plugin:opener|open_url", kRemotePage)),
            Reply::error("Command plugin:opener|open_url not allowed by ACL"));
}

// Both commands are granted, so the reply is "not found" and names only the command, where a
// refusal quotes the full key.
TEST_F(GrantedGateTest, UnknownModulesAndCommandsAreNotFoundByCommandName) {
  // The module does not handle open_path; the gate answers, once.
  EXPECT_EQ(judge(request("plugin:opener|open_path", kLocalPage)),
            Reply::error("Command open_path not found"));
  EXPECT_EQ(opener_->calls, std::vector<std::string>{"open_path"});
  // No module is registered as "absent".
  EXPECT_EQ(judge(request("plugin:absent|open_url", kLocalPage)),
            Reply::error("Command open_url not found"));
}

class DeclaredAppManifestTest : public RequestGateTest {
 protected:
  // Static because it runs as an argument to the base constructor, before the fixture's own part
  // exists.
  static GrantSet declared() {
    GrantSet grants;
    grants.app_manifest = AppManifest::kDeclared;
    grants.allowed_commands["greet"].push_back(
        {ExecutionContext::local(), {wildcard::Pattern("*")}, {}, std::nullopt});
    return grants;
  }
  DeclaredAppManifestTest() : RequestGateTest(declared()) {}
};

// A declared manifest puts bare commands under the access check too. "greet" passes only from a
// local page, and "other" is refused rather than reported as not found. The channel fetch still
// needs no grant, even from the remote page that request uses by default.
TEST_F(DeclaredAppManifestTest, AppCommandsNeedAGrant) {
  EXPECT_EQ(judge(request("greet", kLocalPage)), Reply::ok(nlohmann::json("hello")));
  EXPECT_EQ(judge(request("greet", kRemotePage)), Reply::error("Command greet not allowed by ACL"));
  EXPECT_EQ(judge(request("other", kLocalPage)), Reply::error("Command other not allowed by ACL"));
  EXPECT_EQ(judge(request(std::string(kChannelFetchCommand))),
            Reply::ok(nlohmann::json(std::string(kChannelFetchCommand))));
  // Only the granted call got as far as the handler; the two refused ones left no trace.
  EXPECT_EQ(app_.calls, std::vector<std::string>{"greet"});
}

}  // namespace
}  // namespace velmora::acl
