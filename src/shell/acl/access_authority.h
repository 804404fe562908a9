// The access authority: the module catalogue and the grant set, consulted
// for every page request. It is not thread-safe by itself; the shell keeps
// it behind the lock of SharedAuthority (shared_authority.h).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "permissions/manifest.h"
#include "shell/acl/grant_set.h"
#include "support/expected.h"

namespace velmora::acl {

// Typed scope entries, converted from a resolved scope's JSON values by the
// module that reads them; the shape is the module's own.
template <typename Entries>
using ScopeConverter = std::function<Expected<Entries>(const ResolvedScope&)>;

class AccessAuthority {
 public:
  // Takes both over as they are: the grant set counts as resolved already.
  AccessAuthority(permissions::ManifestMap manifests, GrantSet grants);

  // The commands that grant `command_key` to this sender, or no grant.
  std::optional<std::vector<ResolvedCommand>> resolve(std::string_view command_key,
                                                      std::string_view window_label,
                                                      std::string_view webview_label,
                                                      const RequestOrigin& origin) const;

  AppManifest app_manifest() const { return app_manifest_; }
  const permissions::ManifestMap& manifests() const { return manifests_; }

  // The allowed and denied values behind the scope ids of `grants`, in
  // grant order; both empty when no grant carries a scope id.
  ResolvedScope command_scope(std::span<const ResolvedCommand> grants) const;
  // The global scope of a module; empty when it has none.
  ResolvedScope global_scope(std::string_view module) const;

  // The typed entries of one command scope or one module's global scope,
  // converted on first use and cached from then on.
  template <typename Entries>
  Expected<std::shared_ptr<const Entries>> typed_command_scope(
      std::uint64_t scope_id, const ScopeConverter<Entries>& convert);
  template <typename Entries>
  Expected<std::shared_ptr<const Entries>> typed_global_scope(
      std::string_view module, const ScopeConverter<Entries>& convert);

 private:
  // A cache slot holds a std::shared_ptr<const Entries> once filled.
  template <typename Entries>
  static Expected<std::shared_ptr<const Entries>> fill(std::any& slot, const ResolvedScope& scope,
                                                       const ScopeConverter<Entries>& convert,
                                                       const std::string& what);

  permissions::ManifestMap manifests_;
  CommandGrants allowed_commands_;
  CommandGrants denied_commands_;
  std::map<std::uint64_t, ResolvedScope> command_scopes_;
  std::map<std::string, ResolvedScope, std::less<>> global_scopes_;
  std::map<std::uint64_t, std::any> command_scope_cache_;  // one slot per command scope
  std::map<std::string, std::any, std::less<>> global_scope_cache_;
  AppManifest app_manifest_;
};

template <typename Entries>
Expected<std::shared_ptr<const Entries>> AccessAuthority::fill(
    std::any& slot, const ResolvedScope& scope, const ScopeConverter<Entries>& convert,
    const std::string& what) {
  using Cached = std::shared_ptr<const Entries>;
  if (slot.has_value()) {
    if (const Cached* cached = std::any_cast<Cached>(&slot)) return *cached;
    return make_error("the typed entries of " + what + " were read as another type");
  }
  Expected<Entries> entries = convert(scope);
  if (!entries) return Unexpected(std::move(entries).error());
  Cached cached = std::make_shared<const Entries>(std::move(entries).value());
  slot = cached;
  return cached;
}

template <typename Entries>
Expected<std::shared_ptr<const Entries>> AccessAuthority::typed_command_scope(
    std::uint64_t scope_id, const ScopeConverter<Entries>& convert) {
  const auto scope = command_scopes_.find(scope_id);
  if (scope == command_scopes_.end()) {
    return make_error("no command scope with id " + std::to_string(scope_id));
  }
  return fill(command_scope_cache_[scope_id], scope->second, convert,
              "command scope " + std::to_string(scope_id));
}

template <typename Entries>
Expected<std::shared_ptr<const Entries>> AccessAuthority::typed_global_scope(
    std::string_view module, const ScopeConverter<Entries>& convert) {
  auto slot = global_scope_cache_.find(module);
  if (slot == global_scope_cache_.end()) {
    slot = global_scope_cache_.emplace(std::string(module), std::any()).first;
  }
  return fill(slot->second, global_scope(module), convert,
              "the global scope of " + std::string(module));
}

}  // namespace velmora::acl
