// A module the shell is started with: a registration name, an optional page
// script installed in every document, and its commands.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "shell/acl/command_module.h"

namespace velmora::runtime {

struct ModuleRegistration {
  std::string name;
  std::optional<std::string> page_script;
  // Makes the module's command handler when the shell starts; the commands
  // act through the operating system's services. Empty: no commands.
  std::function<std::shared_ptr<acl::CommandModule>(platform::OsServices&)> make_commands;
};

}  // namespace velmora::runtime
