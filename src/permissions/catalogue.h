// The module catalogue: one permission manifest for each of the shell's
// built-in modules and for the link-opening module, built from constants.
#pragma once

#include <string>
#include <string_view>

#include "permissions/manifest.h"

namespace velmora::permissions {

// The eleven manifests, keyed by module name.
ManifestMap build_catalogue();

// The rule every module's commands follow: "allow-" or "deny-" followed by
// the command name with "_" turned into "-".
enum class Rule : bool { kAllow, kDeny };
std::string permission_identifier(Rule rule, std::string_view command);

}  // namespace velmora::permissions
