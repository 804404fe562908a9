// Backslash escaping shared by the regexp and pattern string generators.
#pragma once

#include <string>
#include <string_view>

namespace velmora::urlpattern {

// Prefixes every code unit of input found in special with "\". The callers'
// inputs are ASCII (the standard asserts it); other bytes pass unchanged.
inline std::string backslash_escape(std::string_view input, std::string_view special) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    if (special.find(c) != std::string_view::npos) result += '\\';
    result += c;
  }
  return result;
}

}  // namespace velmora::urlpattern
