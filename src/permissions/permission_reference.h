// A reference from a permission set to a permission or set: either of the
// same module ("allow-open-url") or of another one ("core:path:default").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::permissions {

struct PermissionReference {
  std::optional<std::string> module;  // absent: the referring module itself
  std::string identifier;

  // The text up to the last ":" names the module, the rest the identifier.
  static PermissionReference parse(std::string_view text);
  std::string text() const;

  friend bool operator==(const PermissionReference&, const PermissionReference&) = default;
};

}  // namespace velmora::permissions
