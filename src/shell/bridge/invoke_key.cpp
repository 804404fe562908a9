#include "shell/bridge/invoke_key.h"

#include <cstdint>

namespace velmora::bridge {

KeyMatch test_invoke_key(std::string_view run_key, std::string_view request_key) {
  // Every byte of the run's key is compared, against a zero byte past the
  // end of a shorter request key, so the time says nothing about the key.
  auto difference = static_cast<std::uint8_t>(run_key.size() != request_key.size());
  for (std::size_t i = 0; i < run_key.size(); ++i) {
    const auto theirs =
        i < request_key.size() ? static_cast<std::uint8_t>(request_key[i]) : std::uint8_t{0};
    difference |= static_cast<std::uint8_t>(static_cast<std::uint8_t>(run_key[i]) ^ theirs);
  }
  // Keep the compiler from turning the loop into an early exit.
  volatile std::uint8_t result = difference;
  return result == 0 ? KeyMatch::kMatch : KeyMatch::kMismatch;
}

}  // namespace velmora::bridge
