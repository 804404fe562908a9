// Modules by registration name ("opener", "window", ...).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "shell/acl/command_module.h"
#include "support/expected.h"

namespace velmora::acl {

class ModuleRegistry {
 public:
  // Fails when the name is taken already.
  Status add(std::string registration_name, std::shared_ptr<CommandModule> module);
  // Null when no module has that name.
  CommandModule* find(std::string_view registration_name) const;

 private:
  std::map<std::string, std::shared_ptr<CommandModule>, std::less<>> modules_;
};

}  // namespace velmora::acl
