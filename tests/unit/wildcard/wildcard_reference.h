// The obvious quadratic matcher, kept as the reference that the linear one
// is checked against in tests and in the fuzz target.
#pragma once

#include <string_view>
#include <vector>

namespace velmora::wildcard::reference {

inline bool matches(std::string_view pattern, std::string_view text) {
  // row[j]: pattern[0..i) matches text[0..j).
  std::vector<char> row(text.size() + 1, 0);
  row[0] = 1;
  for (char p : pattern) {
    std::vector<char> next(text.size() + 1, 0);
    if (p == '*') {
      next[0] = row[0];
      for (std::size_t j = 1; j <= text.size(); ++j) next[j] = row[j] || next[j - 1];
    } else {
      for (std::size_t j = 1; j <= text.size(); ++j) next[j] = row[j - 1] && text[j - 1] == p;
    }
    row = std::move(next);
  }
  return row[text.size()] != 0;
}

}  // namespace velmora::wildcard::reference
