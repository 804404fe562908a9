/*
 * Keeps one module per registration name and lends it out by plain pointer while retaining shared
 * ownership.
 */
#include "shell/acl/module_registry.h"

namespace velmora::acl {

Status ModuleRegistry::add(std::string registration_name, std::shared_ptr<CommandModule> module) {
  // Checked first, since emplace would silently keep the old module and still report success here.
  if (modules_.contains(registration_name)) {
    return make_error("a module is already registered under the name " + registration_name);
  }
  modules_.emplace(std::move(registration_name), std::move(module));
  return {};
}

CommandModule* ModuleRegistry::find(std::string_view registration_name) const {
  const auto found = modules_.find(registration_name);
  return found == modules_.end() ? nullptr : found->second.get();
}

}  // namespace velmora::acl
