/*
 * Cuts a key into views of the caller's string, so the pieces are valid only while that string is.
 */
#include "shell/acl/command_key.h"

namespace velmora::acl {

std::optional<ModuleCommand> split_module_command(std::string_view command_key) {
  if (!command_key.starts_with(kModuleCommandPrefix)) return std::nullopt;
  const std::string_view rest = command_key.substr(kModuleCommandPrefix.size());
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return ModuleCommand{rest, {}};
  const std::string_view command = rest.substr(bar + 1);
  // With no second bar, find gives npos and substr keeps everything.
  return ModuleCommand{rest.substr(0, bar), command.substr(0, command.find('|'))};
}

}  // namespace velmora::acl
