#include "shell/bridge/request_limits.h"

#include <optional>

namespace velmora::bridge {
namespace {

// The first limit a JSON text breaks, found in one pass over its bytes
// before any value is built: brackets and quotes inside strings do not
// count, and an escaped character never ends a string. For a text the
// parser accepts, the depth is exactly its nesting and the count exactly
// its values and member names; for one it refuses, the parser's own message
// is kept unless the text also breaks a limit.
std::optional<std::string> broken_limit(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  std::size_t values = 0;
  bool in_string = false;
  bool value_next = true;  // the next token starts a value (or a name)
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        continue;
      case '[':
      case '{':
        if (++depth > max_depth) return too_deep_text();
        ++values;
        value_next = true;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        value_next = false;
        break;
      case ',':
      case ':':
        value_next = true;
        break;
      case '"':
        in_string = true;
        ++values;
        value_next = false;
        break;
      default:  // a number or a literal: counted at its first character
        if (value_next) ++values;
        value_next = false;
    }
    if (values > kMaxBodyValues) return too_many_values_text();
  }
  return std::nullopt;
}

}  // namespace

std::string too_deep_text() {
  return "request body nests arrays and objects deeper than " + std::to_string(kMaxBodyDepth) +
         " levels";
}

std::string too_large_text() {
  return "request is larger than " + std::to_string(kMaxRequestBytes) + " bytes";
}

std::string too_many_values_text() {
  return "request holds more than " + std::to_string(kMaxBodyValues) + " JSON values";
}

Expected<nlohmann::json> parse_bounded_json(std::string_view text, std::size_t max_depth) {
  // The limits are checked first and on their own: the parser's callback,
  // which could stop it at the first level too deep, rescans a container
  // each time one of its members ends, which is quadratic in a wide one.
  if (auto broken = broken_limit(text, max_depth)) return make_error(*std::move(broken));
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& failure) {
    return make_error(failure.what());
  }
}

}  // namespace velmora::bridge
