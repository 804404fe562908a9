#include "node_baseline.h"

#include <stdio.h>  // popen: the benchmark runs on POSIX hosts only

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string_view>

namespace velmora::bench {
namespace {

// Keeps the cases that Node.js accepts (its URL class may predate parts of
// the current standard), so that no exception costs are measured; warms up,
// then times five batches of rounds of about 0.3 s of CPU time each. Prints
// the kept indices and the best batch's nanoseconds per parse as JSON: the
// machine may be shared, and the best batch is the least disturbed one.
constexpr std::string_view kScript = R"js(
const all = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
const accepted = [];
all.forEach(([input, base], index) => {
  if (base === null ? URL.canParse(input) : URL.canParse(input, base)) accepted.push(index);
});
const cases = accepted.map((index) => all[index]);
let last = null;
function round() {
  for (const [input, base] of cases) {
    last = base === null ? new URL(input) : new URL(input, base);
  }
}
for (let i = 0; i < 300; i++) round();
// CPU time, as Google Benchmark reports it.
let best = Infinity;
for (let batch = 0; batch < 5; batch++) {
  let rounds = 0;
  const start = process.cpuUsage();
  let elapsedUs = 0;
  do {
    round();
    rounds++;
    const used = process.cpuUsage(start);
    elapsedUs = used.user + used.system;
  } while (elapsedUs < 300000);
  best = Math.min(best, elapsedUs * 1000 / (rounds * cases.length));
}
if (last === null) throw new Error('nothing parsed');
console.log(JSON.stringify({accepted, ns_per_parse: best}));
)js";

bool write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace

std::optional<NodeBaseline> run_node_baseline(const std::vector<UrlCase>& cases,
                                              std::string& why_not) {
  nlohmann::json inputs = nlohmann::json::array();
  for (const auto& [input, base] : cases) {
    inputs.push_back({input, base ? nlohmann::json(*base) : nlohmann::json(nullptr)});
  }
  const auto folder = std::filesystem::temp_directory_path();
  const auto script = folder / "velmora_url_bench.js";
  const auto data = folder / "velmora_url_bench_inputs.json";
  if (!write_file(script, kScript) || !write_file(data, inputs.dump())) {
    why_not = "cannot write the Node.js script to " + folder.string();
    return std::nullopt;
  }

  const std::string command = "node '" + script.string() + "' '" + data.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    why_not = "cannot start node";
    return std::nullopt;
  }
  std::string output;
  char chunk[256];
  while (fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
  const int status = pclose(pipe);
  std::filesystem::remove(script);
  std::filesystem::remove(data);
  if (status != 0) {
    why_not = "node failed: " + output;
    return std::nullopt;
  }
  try {
    const auto result = nlohmann::json::parse(output);
    return NodeBaseline{result.at("accepted").get<std::vector<std::size_t>>(),
                        result.at("ns_per_parse").get<double>()};
  } catch (const std::exception&) {
    why_not = "unexpected node output: " + output;
    return std::nullopt;
  }
}

}  // namespace velmora::bench
