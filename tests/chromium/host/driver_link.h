// The line between this host and the test that drives the browser: the
// host's standard output carries one JSON event a line to the driver, its
// standard input one JSON command a line from it. Pages never reach it, so
// a page cannot pose as the engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::chromium_host {

class DriverLink {
 public:
  // Writes one event line and flushes it.
  void send(const nlohmann::json& event);

  // Adds bytes read from standard input; returns the complete command lines
  // among them, parsed (a line that is not JSON becomes an "invalid" op).
  std::vector<nlohmann::json> take_commands(std::string_view bytes);

 private:
  std::string pending_;
};

}  // namespace velmora::chromium_host
