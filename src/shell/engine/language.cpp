#include "shell/engine/engine_environment.h"

namespace velmora::engine {

std::string language_from_system_locale(std::string_view system_name) {
  // Drop the code set (".UTF-8") and the modifier ("@euro").
  const auto end = system_name.find_first_of(".@");
  std::string name(system_name.substr(0, end));
  if (name.empty() || name == "C" || name == "POSIX") return "en-US";
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

}  // namespace velmora::engine
