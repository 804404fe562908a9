// The request gate: for every page request that passed the invoke-key test,
// classify the origin, ask the access authority, and either refuse the
// request or hand it on.
#pragma once

#include "shell/acl/command_module.h"
#include "shell/acl/module_registry.h"
#include "shell/acl/origin.h"
#include "shell/acl/reply.h"
#include "shell/acl/request.h"
#include "shell/acl/shared_authority.h"

namespace velmora::acl {

class RequestGate {
 public:
  // Everything is borrowed and must outlive the gate.
  RequestGate(SharedAuthority& authority, const ModuleRegistry& modules,
              AppCommandHandler& app_commands, OriginRules rules);

  // Answers the request exactly once through `respond`: the gate itself
  // with a refusal or "not found" before it returns, or the module or
  // application handler that takes the request, at once or later.
  void judge(Request request, const Responder& respond);

 private:
  SharedAuthority& authority_;
  const ModuleRegistry& modules_;
  AppCommandHandler& app_commands_;
  OriginRules rules_;
};

}  // namespace velmora::acl
