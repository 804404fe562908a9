/*
 * Turns JSON events into lines on standard output and bytes into commands, holding an unfinished
 * line in `pending_` until a later call completes it.
 */
#include "driver_link.h"

#include <cstdio>

namespace velmora::chromium_host {

void DriverLink::send(const nlohmann::json& event) {
  // An indent of -1 keeps the event on one line; `replace` substitutes invalid UTF-8, where the
  // default handler would throw.
  const std::string line =
      event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

std::vector<nlohmann::json> DriverLink::take_commands(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<nlohmann::json> commands;
  for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
    auto command = nlohmann::json::parse(pending_.substr(0, end), nullptr, false);
    if (command.is_discarded() || !command.is_object()) {
      // Valid JSON that is not an object, such as `42`, lands here too, so callers can look up
      // keys in each command.
      command = nlohmann::json{{"op", "invalid"}};
    }
    commands.push_back(std::move(command));
    pending_.erase(0, end + 1);
  }
  return commands;
}

}  // namespace velmora::chromium_host
