#include "shell/bridge/request_limits.h"

namespace velmora::bridge {
namespace {

// Whether the arrays and objects of a JSON text nest deeper than
// `max_depth`, in one pass over its bytes: brackets inside strings do not
// count, and an escaped character never ends a string. For a text the
// parser accepts, this is exactly its nesting; for one it refuses, the
// parser's own message is kept unless the text also nests too deep.
bool nests_deeper_than(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

std::string too_deep_text() {
  return "request body nests arrays and objects deeper than " + std::to_string(kMaxBodyDepth) +
         " levels";
}

std::string too_large_text() {
  return "request is larger than " + std::to_string(kMaxRequestBytes) + " bytes";
}

Expected<nlohmann::json> parse_bounded_json(std::string_view text, std::size_t max_depth) {
  // The depth is checked first and on its own: the parser's callback, which
  // could stop it at the first level too deep, rescans a container each
  // time one of its members ends, which is quadratic in a wide one.
  if (nests_deeper_than(text, max_depth)) return make_error(too_deep_text());
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& failure) {
    return make_error(failure.what());
  }
}

}  // namespace velmora::bridge
