// What the application grants, already resolved down to single commands.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/acl/execution_context.h"
#include "support/wildcard/wildcard.h"

namespace velmora::acl {

struct ResolvedCommand {
  ExecutionContext context = ExecutionContext::local();
  std::vector<wildcard::Pattern> windows;   // over window labels
  std::vector<wildcard::Pattern> webviews;  // over web-view labels
  std::optional<std::uint64_t> scope_id;    // key into the command scopes
};

struct ResolvedScope {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;

  friend bool operator==(const ResolvedScope&, const ResolvedScope&) = default;
};

// Whether the application declared a manifest for its own commands; when it
// did, those commands are gated like module commands.
enum class AppManifest : bool { kAbsent, kDeclared };

// Command key to the resolved commands that grant (or deny) it.
using CommandGrants = std::map<std::string, std::vector<ResolvedCommand>, std::less<>>;

struct GrantSet {
  AppManifest app_manifest = AppManifest::kAbsent;
  CommandGrants allowed_commands;
  CommandGrants denied_commands;
  std::map<std::uint64_t, ResolvedScope> command_scopes;
  std::map<std::string, ResolvedScope, std::less<>> global_scopes;  // by module name
};

// The module name under which the application's own commands keep their
// global scope.
inline constexpr std::string_view kAppScopeModule = "__app-acl__";

}  // namespace velmora::acl
