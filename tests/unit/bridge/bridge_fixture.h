// The page bridge over the program's catalogue and a grant set for a module
// that records what reaches it, for the bridge's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "permissions/catalogue.h"
#include "shell/bridge/page_bridge.h"

namespace velmora::bridge::testing {

// Takes every command and answers with the body it received, at once or
// when release() is called.
class EchoModule : public acl::CommandModule {
 public:
  enum class Answer : bool { kAtOnce, kLater };
  explicit EchoModule(Answer answer = Answer::kAtOnce) : answer_(answer) {}

  acl::Handling handle(acl::ModuleCall call) override {
    bodies.push_back(call.request.body);
    acl::Reply reply =
        std::holds_alternative<nlohmann::json>(call.request.body)
            ? acl::Reply::ok(std::get<nlohmann::json>(call.request.body))
            : acl::Reply::ok_bytes(std::get<std::vector<std::uint8_t>>(call.request.body));
    if (answer_ == Answer::kAtOnce) {
      call.respond(std::move(reply));
    } else {
      pending.push_back([respond = call.respond, reply]() { respond(reply); });
    }
    return acl::Handling::kHandled;
  }

  std::vector<acl::RequestBody> bodies;
  std::vector<std::function<void()>> pending;

 private:
  Answer answer_;
};

// Grants the "echo" module's commands "now" and "later" to every remote
// page, and its command "local" to local pages only.
inline acl::GrantSet echo_grants() {
  acl::GrantSet grants;
  for (const char* command : {"plugin:echo|now", "plugin:echo|later"}) {
    acl::ResolvedCommand grant;
    auto pattern = urlpattern::UrlPattern::create("https://*:*/*");
    EXPECT_TRUE(pattern);
    grant.context = acl::ExecutionContext::remote(std::move(pattern).value());
    grant.windows.emplace_back("*");
    grants.allowed_commands[command].push_back(grant);
  }
  acl::ResolvedCommand local_only;
  local_only.context = acl::ExecutionContext::local();
  local_only.windows.emplace_back("*");
  grants.allowed_commands["plugin:echo|local"].push_back(local_only);
  return grants;
}

// The run's page bridge over the program's catalogue and echo_grants(), with
// the echo module registered, equipping one web view labelled "main".
class BridgeFixture {
 public:
  explicit BridgeFixture(std::string invoke_key,
                         EchoModule::Answer answer = EchoModule::Answer::kAtOnce)
      : echo_(std::make_shared<EchoModule>(answer)) {
    RunSettings settings;
    settings.invoke_key = std::move(invoke_key);
    settings.scheme_form = platform::CustomSchemeForm::kSchemeLocalhost;
    settings.diagnostic = [this](std::string_view line) { diagnostics.emplace_back(line); };
    auto made = PageBridge::create(
        std::move(settings), acl::AccessAuthority(permissions::build_catalogue(), echo_grants()));
    EXPECT_TRUE(made);
    bridge_ = *std::move(made);
    EXPECT_TRUE(bridge_->add_module("echo", echo_));
  }

  // Equips `webview` for the web view `find` returns.
  void equip(platform::WebViewAttributes& webview, std::function<platform::WebView*()> find) {
    EXPECT_TRUE(bridge_->equip(webview, {"main", "main", std::move(find)}, {}));
  }

  EchoModule& echo() { return *echo_; }
  std::vector<std::string> diagnostics;

 private:
  std::shared_ptr<EchoModule> echo_;
  std::unique_ptr<PageBridge> bridge_;
};

}  // namespace velmora::bridge::testing
