// The request gate: for every page request that passed the invoke-key test,
// classify the origin, ask the access authority, and either refuse the
// request or hand it on.
#pragma once

#include <variant>

#include "shell/acl/command_module.h"
#include "shell/acl/module_registry.h"
#include "shell/acl/origin.h"
#include "shell/acl/reply.h"
#include "shell/acl/request.h"
#include "shell/acl/shared_authority.h"

namespace velmora::acl {

// A module or the application's handler took the request and answers it
// through the responder.
struct Dispatched {
  friend bool operator==(const Dispatched&, const Dispatched&) = default;
};

// Either the reply the gate gives at once, or Dispatched.
using GateOutcome = std::variant<Reply, Dispatched>;

class RequestGate {
 public:
  // Everything is borrowed and must outlive the gate.
  RequestGate(SharedAuthority& authority, const ModuleRegistry& modules,
              AppCommandHandler& app_commands, OriginRules rules);

  // Moves from `request` and `respond` only when it hands the request on; a
  // request answered here is left as it was.
  GateOutcome judge(Request&& request, Responder&& respond);

 private:
  SharedAuthority& authority_;
  const ModuleRegistry& modules_;
  AppCommandHandler& app_commands_;
  OriginRules rules_;
};

}  // namespace velmora::acl
