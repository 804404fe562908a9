// JSON values written as script literals, for scripts the host renders or
// runs in a page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmora::bridge {

// The value's JSON text, usable as a script expression: invalid UTF-8 is
// replaced, and U+2028 and U+2029 are escaped.
std::string js_literal(const nlohmann::json& value);

// A string literal for `text`.
std::string js_string_literal(std::string_view text);

// An expression that gives an ArrayBuffer holding `bytes`.
std::string js_array_buffer_literal(std::span<const std::uint8_t> bytes);

}  // namespace velmora::bridge
