/*
 * Runs a table of keys through split_module_command, which cuts a module command's key into
 * registration name and command name. The prefix "plugin:" must match exactly, case included;
 * after it, either name may be empty.
 */
#include "shell/acl/command_key.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::acl {
namespace {

TEST(CommandKey, SplitsModuleCommands) {
  struct Case {
    std::string key;
    bool module;
    std::string registration_name;
    std::string command_name;
  };
  // The first bar ends the registration name and a second one ends the command name, so
  // "plugin:a|b|c" gives "a" and "b". Later colons stay in the name, as in "core:window".
  const Case cases[] = {
      {"plugin:opener|open_url", true, "opener", "open_url"},
      {"plugin:window|start_dragging", true, "window", "start_dragging"},
      {"plugin:opener", true, "opener", ""},
      {"plugin:", true, "", ""},
      {"plugin:|", true, "", ""},
      {"plugin:a|b|c", true, "a", "b"},
      {"plugin:a||c", true, "a", ""},
      {"plugin:core:window|title", true, "core:window", "title"},
      {std::string(kChannelFetchCommand), true, std::string(kChannelModule), "fetch"},
      {"Plugin:opener|open_url", false, "", ""},
      {"PLUGIN:opener|open_url", false, "", ""},
      {"plugin", false, "", ""},
      {" plugin:opener|open_url", false, "", ""},
      {"open_url", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const auto split = split_module_command(c.key);
    ASSERT_EQ(split.has_value(), c.module);
    if (!split) continue;
    EXPECT_EQ(split->registration_name, c.registration_name);
    EXPECT_EQ(split->command_name, c.command_name);
  }
}

}  // namespace
}  // namespace velmora::acl
