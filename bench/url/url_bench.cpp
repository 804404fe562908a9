// Throughput of the URL parser on the WPT inputs (urltestdata.json, with
// their bases), against Node.js's URL class on the same inputs in the same
// run. Prints URLs per second for both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "node_baseline.h"
#include "support/url/url.h"

namespace velmora::bench {
namespace {

// The cases that parse: failures would cost Node.js an exception each.
std::vector<UrlCase> load_wpt_cases() {
  std::ifstream file(std::string(VELMORA_BENCH_WPT_DIR) + "/url/urltestdata.json");
  std::vector<UrlCase> cases;
  for (const auto& test : nlohmann::json::parse(file)) {
    if (!test.is_object() || test.value("failure", false)) continue;
    std::optional<std::string> base;
    if (test.at("base").is_string()) base = test.at("base").get<std::string>();
    cases.emplace_back(test.at("input").get<std::string>(), std::move(base));
  }
  return cases;
}

// The inputs the benchmark parses: set by main() before the run.
std::vector<UrlCase>& cases() {
  static std::vector<UrlCase> selected;
  return selected;
}

// As `new URL(input, base)` does: the base is parsed from its text each time.
void BM_ParseWptInputs(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& [input, base] : cases()) {
      auto url = base ? url::parse(input, *base) : url::parse(input);
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases().size()));
}
// Five repetitions, of which the best counts, as on the Node.js side.
BENCHMARK(BM_ParseWptInputs)->MinTime(0.3)->Repetitions(5);

// Keeps the console output and remembers the best repetition's items per
// second.
class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto found = run.counters.find("items_per_second");
      if (run.run_type == Run::RT_Iteration && found != run.counters.end()) {
        urls_per_second = std::max(urls_per_second, found->second.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double urls_per_second = 0;
};

}  // namespace
}  // namespace velmora::bench

int main(int argc, char** argv) {
  using velmora::bench::cases;
  benchmark::Initialize(&argc, argv);
  std::vector<velmora::bench::UrlCase> wpt_cases = velmora::bench::load_wpt_cases();
  if (wpt_cases.empty()) {
    std::fprintf(stderr, "no inputs in %s/url/urltestdata.json\n", VELMORA_BENCH_WPT_DIR);
    return 1;
  }

  // Node.js first, to learn which inputs both parsers take, and again after
  // our run; the better of the two counts.
  std::string why_not;
  auto node = velmora::bench::run_node_baseline(wpt_cases, why_not);
  if (node) {
    for (const std::size_t index : node->accepted) cases().push_back(wpt_cases[index]);
  } else {
    cases() = wpt_cases;
  }

  velmora::bench::CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (node) {
    std::vector<velmora::bench::UrlCase> accepted_cases = cases();
    if (const auto again = velmora::bench::run_node_baseline(accepted_cases, why_not)) {
      node->ns_per_parse = std::min(node->ns_per_parse, again->ns_per_parse);
    }
  }

  const double ours = reporter.urls_per_second;
  std::printf("\n%zu of %zu WPT inputs that parse\n", cases().size(), wpt_cases.size());
  std::printf("velmora::url::parse  %12.0f URLs/s  %8.1f ns/URL\n", ours, 1e9 / ours);
  if (!node) {
    std::printf("Node.js comparison skipped: %s\n", why_not.c_str());
    return 0;
  }
  const double node_per_second = 1e9 / node->ns_per_parse;
  std::printf("Node.js new URL()     %12.0f URLs/s  %8.1f ns/URL\n", node_per_second,
              node->ns_per_parse);
  std::printf("ratio                 %12.2fx Node.js throughput (goal: 3x)\n",
              ours / node_per_second);
  return 0;
}
