/*
 * Splits a reference at its last colon and joins it again: "core:path:default" becomes module
 * "core:path" and identifier "default", and text() restores the original.
 */
#include "permissions/permission_reference.h"

namespace velmora::permissions {

PermissionReference PermissionReference::parse(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return {std::nullopt, std::string(text)};
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

std::string PermissionReference::text() const {
  return module ? *module + ":" + identifier : identifier;
}

}  // namespace velmora::permissions
