// The security section of the configuration record: content security
// policies, the asset protocol, the page pattern and the capabilities.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "permissions/manifest.h"
#include "permissions/permission_reference.h"

namespace velmora::context {

// Directive name ("default-src") to its source list.
using CspDirectives = std::map<std::string, std::vector<std::string>>;

// A policy given as one text, or as a map of directives.
using ContentSecurityPolicy = std::variant<std::string, CspDirectives>;

// Whether the shell leaves the policies of embedded pages as they are: a
// flag for all directives, or the names of the directives to leave alone.
using CspModificationDisabled = std::variant<bool, std::vector<std::string>>;

// Paths allowed and denied; deny wins.
struct PathScopeLists {
  std::vector<std::filesystem::path> allow;
  std::vector<std::filesystem::path> deny;
  friend bool operator==(const PathScopeLists&, const PathScopeLists&) = default;
};

// Either a list of allowed paths, or allow and deny lists.
using PathScope = std::variant<std::vector<std::filesystem::path>, PathScopeLists>;

// Serving local files to pages through a custom scheme.
struct AssetProtocol {
  bool enable = false;
  PathScope scope = std::vector<std::filesystem::path>{};
  friend bool operator==(const AssetProtocol&, const AssetProtocol&) = default;
};

// Pages talk to the host directly.
struct BrownfieldPattern {
  friend bool operator==(const BrownfieldPattern&, const BrownfieldPattern&) = default;
};

// Page requests pass through a sandboxed frame loaded from `folder`.
struct IsolationPattern {
  std::filesystem::path folder;
  friend bool operator==(const IsolationPattern&, const IsolationPattern&) = default;
};

using Pattern = std::variant<BrownfieldPattern, IsolationPattern>;

// A permission granted with its own scope values.
struct ScopedPermission {
  permissions::PermissionReference permission;
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
  friend bool operator==(const ScopedPermission&, const ScopedPermission&) = default;
};

using CapabilityPermission = std::variant<permissions::PermissionReference, ScopedPermission>;

// Which windows and web views, loaded from where, get which permissions.
struct Capability {
  std::string identifier;
  std::string description;
  bool local = true;                     // pages of the app-local origin
  std::vector<std::string> remote_urls;  // URL patterns of remote pages
  std::vector<std::string> windows;      // label patterns
  std::vector<std::string> webviews;     // label patterns
  std::vector<CapabilityPermission> permissions;
  std::optional<std::vector<permissions::Platform>> platforms;  // none: every platform
  friend bool operator==(const Capability&, const Capability&) = default;
};

// A capability by the identifier of one declared elsewhere, or inline.
using CapabilityEntry = std::variant<std::string, Capability>;

// Headers added to every response of the app-local origin; none: left out.
struct ExtraResponseHeaders {
  std::optional<std::string> access_control_allow_credentials;
  std::optional<std::string> access_control_allow_headers;
  std::optional<std::string> access_control_allow_methods;
  std::optional<std::string> access_control_expose_headers;
  std::optional<std::string> access_control_max_age;
  std::optional<std::string> cross_origin_embedder_policy;
  std::optional<std::string> cross_origin_opener_policy;
  std::optional<std::string> cross_origin_resource_policy;
  std::optional<std::string> permissions_policy;
  std::optional<std::string> service_worker_allowed;
  std::optional<std::string> timing_allow_origin;
  std::optional<std::string> x_content_type_options;
  friend bool operator==(const ExtraResponseHeaders&, const ExtraResponseHeaders&) = default;
};

struct SecuritySection {
  std::optional<ContentSecurityPolicy> csp;
  std::optional<ContentSecurityPolicy> development_csp;
  bool freeze_prototype = false;
  CspModificationDisabled asset_csp_modification_disabled = false;
  AssetProtocol asset_protocol;
  Pattern pattern = BrownfieldPattern{};
  std::vector<CapabilityEntry> capabilities;
  std::optional<ExtraResponseHeaders> headers;
  friend bool operator==(const SecuritySection&, const SecuritySection&) = default;
};

}  // namespace velmora::context
