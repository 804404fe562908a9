// Permission manifests: what each module offers to be granted. The module
// catalogue (catalogue.h) holds one manifest per module.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "permissions/permission_reference.h"

namespace velmora::permissions {

enum class Platform : std::uint8_t { kLinux, kMacOS, kWindows, kAndroid, kIOS };

struct Permission {
  std::string identifier;  // unique within the module, equal to its key in the map
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<nlohmann::json>> allowed_scopes;
  std::optional<std::vector<nlohmann::json>> denied_scopes;
  std::optional<std::vector<Platform>> platforms;  // absent: every platform
  std::optional<std::uint64_t> version;            // positive when present

  friend bool operator==(const Permission&, const Permission&) = default;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<PermissionReference> permissions;  // in the given order

  friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;  // the module's set named "default"
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;

  friend bool operator==(const PermissionManifest&, const PermissionManifest&) = default;
};

// Module name ("core:window", "opener") to its manifest.
using ManifestMap = std::map<std::string, PermissionManifest>;

}  // namespace velmora::permissions
