// Deeply nested JSON texts for the tests of the request limits.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::bridge::testing {

// A JSON text nested `depth` arrays deep ([[...]]), or objects deep
// ({"a":{"a":...1}}).
inline std::string nested_json(std::size_t depth, bool objects) {
  std::string text;
  text.reserve(depth * 6);
  for (std::size_t i = 0; i < depth; ++i) text += objects ? R"({"a":)" : "[";
  text += objects ? "1" : "";
  text.append(depth, objects ? '}' : ']');
  return text;
}

}  // namespace velmora::bridge::testing
