// The invoke-key test every page request passes before the request gate.
#pragma once

#include <string_view>

namespace velmora::bridge {

enum class KeyMatch : bool { kMismatch, kMatch };

// Compares in time that depends only on the run's key length, not on where
// the texts differ.
KeyMatch test_invoke_key(std::string_view run_key, std::string_view request_key);

// The diagnostic line written when a request is dropped; it names neither key.
inline constexpr std::string_view kInvokeKeyMismatchLine =
    "velmora: dropped a page request whose invoke key did not match";

}  // namespace velmora::bridge
