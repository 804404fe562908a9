// The interfaces through which the request gate hands on what it lets
// through: to a module by registration name, or to the application's own
// command handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/acl/grant_set.h"
#include "shell/acl/request.h"
#include "shell/acl/shared_authority.h"

namespace velmora::acl {

enum class Handling : bool { kNotHandled, kHandled };

struct ModuleCall {
  std::string command_name;
  // The resolved commands that grant the request; their scope ids lead to
  // the command scopes (SharedAuthority → AccessAuthority::command_scope).
  std::vector<ResolvedCommand> grants;
  Request request;
  SharedAuthority* authority = nullptr;
  Responder respond;
};

// A module's commands. A module that takes a call answers it exactly once
// through call.respond, now or later; one that returns NotHandled must not.
class CommandModule {
 public:
  virtual ~CommandModule() = default;
  virtual Handling handle(ModuleCall call) = 0;
};

struct AppCall {
  Request request;
  Responder respond;
};

// The application's own (bare-named) commands.
class AppCommandHandler {
 public:
  virtual ~AppCommandHandler() = default;
  virtual Handling handle(AppCall call) = 0;
};

// The handler of an application that defines no commands of its own.
class NoAppCommands final : public AppCommandHandler {
 public:
  Handling handle(AppCall) override { return Handling::kNotHandled; }
};

}  // namespace velmora::acl
