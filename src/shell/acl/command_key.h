// Command keys: "plugin:" + registration name + "|" + command name for
// module commands, bare names for the application's own.
#pragma once

#include <optional>
#include <string_view>

namespace velmora::acl {

inline constexpr std::string_view kModuleCommandPrefix = "plugin:";

// The page bridge's command that fetches channel data. It is never gated and
// goes to the module registered under kChannelModule.
inline constexpr std::string_view kChannelModule = "__velmora_channel";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__velmora_channel|fetch";

struct ModuleCommand {
  std::string_view registration_name;
  std::string_view command_name;  // empty when the key has no "|"
};

// A module command when the key begins with "plugin:" exactly (case
// matters); pieces after a second "|" are ignored.
std::optional<ModuleCommand> split_module_command(std::string_view command_key);

}  // namespace velmora::acl
