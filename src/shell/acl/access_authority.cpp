#include "shell/acl/access_authority.h"

#include <algorithm>

namespace velmora::acl {
namespace {

bool any_matches(const std::vector<wildcard::Pattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const wildcard::Pattern& pattern) { return pattern.matches(label); });
}

void append(std::vector<nlohmann::json>& to, const std::vector<nlohmann::json>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

AccessAuthority::AccessAuthority(permissions::ManifestMap manifests, GrantSet grants)
    : manifests_(std::move(manifests)),
      allowed_commands_(std::move(grants.allowed_commands)),
      denied_commands_(std::move(grants.denied_commands)),
      command_scopes_(std::move(grants.command_scopes)),
      global_scopes_(std::move(grants.global_scopes)),
      app_manifest_(grants.app_manifest) {
  // One empty cache per command scope, in key order.
  for (const auto& entry : command_scopes_) command_scope_cache_.emplace(entry.first, std::any());
}

std::optional<std::vector<ResolvedCommand>> AccessAuthority::resolve(
    std::string_view command_key, std::string_view window_label, std::string_view webview_label,
    const RequestOrigin& origin) const {
  // 1. A denial whose context matches the origin wins over any allowance.
  if (const auto denied = denied_commands_.find(command_key); denied != denied_commands_.end()) {
    const bool denial_matches =
        std::any_of(denied->second.begin(), denied->second.end(),
                    [&](const ResolvedCommand& entry) { return entry.context.matches(origin); });
    if (denial_matches) return std::nullopt;
  }
  // 2. A command key absent from the allowed commands has no grant.
  const auto allowed = allowed_commands_.find(command_key);
  if (allowed == allowed_commands_.end()) return std::nullopt;
  // 3. Keep, in stored order, the entries whose context matches the origin
  // and whose web-view or window pattern matches: either kind suffices.
  std::vector<ResolvedCommand> retained;
  for (const ResolvedCommand& entry : allowed->second) {
    if (entry.context.matches(origin) &&
        (any_matches(entry.webviews, webview_label) || any_matches(entry.windows, window_label))) {
      retained.push_back(entry);
    }
  }
  // 4. No entry left is no grant; otherwise the entries are the grants.
  if (retained.empty()) return std::nullopt;
  return retained;
}

ResolvedScope AccessAuthority::command_scope(std::span<const ResolvedCommand> grants) const {
  ResolvedScope scope;
  for (const ResolvedCommand& grant : grants) {
    if (!grant.scope_id) continue;
    const auto found = command_scopes_.find(*grant.scope_id);
    if (found == command_scopes_.end()) continue;
    append(scope.allowed, found->second.allowed);
    append(scope.denied, found->second.denied);
  }
  return scope;
}

ResolvedScope AccessAuthority::global_scope(std::string_view module) const {
  const auto found = global_scopes_.find(module);
  return found == global_scopes_.end() ? ResolvedScope{} : found->second;
}

}  // namespace velmora::acl
