/*
 * Describes the link-opening module to the shell. The click script is added only when interception
 * is on, and the commands are created later, once the system services are passed in.
 */
#include "opener/opener_module.h"

#include "opener/click_script.h"
#include "opener/commands.h"

namespace velmora::opener {

runtime::ModuleRegistration make_module(LinkInterception interception) {
  runtime::ModuleRegistration module{std::string(kRegistrationName), std::nullopt, {}};
  if (interception == LinkInterception::kOn) module.page_script = std::string(kClickScript);
  module.make_commands = [](platform::OsServices& os) -> std::shared_ptr<acl::CommandModule> {
    return std::make_shared<OpenerCommands>(os);
  };
  return module;
}

}  // namespace velmora::opener
