// A request gate over the program's catalogue and a chosen grant set, with a
// module that records what reaches it, for the bridge's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "permissions/catalogue.h"
#include "shell/acl/request_gate.h"
#include "shell/scheme_names.h"

namespace velmora::bridge::testing {

// Takes every command and answers with the body it received, at once or
// when release() is called.
class EchoModule : public acl::CommandModule {
 public:
  enum class Answer : bool { AtOnce, Later };
  explicit EchoModule(Answer answer = Answer::AtOnce) : answer_(answer) {}

  acl::Handling handle(acl::ModuleCall call) override {
    bodies.push_back(call.request.body);
    acl::Reply reply =
        std::holds_alternative<nlohmann::json>(call.request.body)
            ? acl::Reply::ok(std::get<nlohmann::json>(call.request.body))
            : acl::Reply::ok_bytes(std::get<std::vector<std::uint8_t>>(call.request.body));
    if (answer_ == Answer::AtOnce) {
      call.respond(std::move(reply));
    } else {
      pending.push_back([respond = call.respond, reply]() { respond(reply); });
    }
    return acl::Handling::Handled;
  }

  std::vector<acl::RequestBody> bodies;
  std::vector<std::function<void()>> pending;

 private:
  Answer answer_;
};

// Grants every command of the "echo" module to every remote page.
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
  return grants;
}

class GateFixture {
 public:
  explicit GateFixture(EchoModule::Answer answer = EchoModule::Answer::AtOnce)
      : echo_(std::make_shared<EchoModule>(answer)),
        authority_(acl::AccessAuthority(permissions::build_catalogue(), echo_grants())),
        gate_(authority_, modules_, app_commands_,
              acl::OriginRules{
                  platform::CustomSchemeForm::kSchemeLocalhost,
                  std::string(shell::kAppLocalScheme),
                  {std::string(shell::kAppLocalScheme), std::string(shell::kIpcScheme)}}) {
    EXPECT_TRUE(modules_.add("echo", echo_));
  }

  acl::RequestGate& gate() { return gate_; }
  EchoModule& echo() { return *echo_; }

 private:
  std::shared_ptr<EchoModule> echo_;
  acl::SharedAuthority authority_;
  acl::ModuleRegistry modules_;
  acl::NoAppCommands app_commands_;
  acl::RequestGate gate_;
};

}  // namespace velmora::bridge::testing
