// Node.js's built-in URL class timed on the same inputs, as the baseline of
// the URL parser benchmark.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::bench {

// An input and its base URL (empty optional: no base).
using UrlCase = std::pair<std::string, std::optional<std::string>>;

struct NodeBaseline {
  std::vector<std::size_t> accepted;  // indices of the cases Node.js parses
  double ns_per_parse;                // mean over the accepted cases
};

// Times `new URL(input, base)` in Node.js over the cases it accepts, or
// returns an empty optional (with the reason in `why_not`) when node cannot
// be run.
std::optional<NodeBaseline> run_node_baseline(const std::vector<UrlCase>& cases,
                                              std::string& why_not);

}  // namespace velmora::bench
