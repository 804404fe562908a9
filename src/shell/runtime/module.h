// A module the shell is started with: a registration name, an optional page
// script installed in every document, and its commands.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace velmora::runtime {

struct ModuleRegistration {
  std::string name;
  std::optional<std::string> page_script;
};

}  // namespace velmora::runtime
