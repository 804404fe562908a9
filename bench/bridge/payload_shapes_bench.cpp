// What one request at the size limit costs the host's main thread, for the
// payload shapes that cost a JSON reader most: many small values, wide
// objects, and nesting at the depth limit. Each shape goes through the IPC
// scheme handler and the message-channel handler with the right invoke key
// (so it is parsed in full and then refused by the gate), beside the JSON
// reader alone on the same text. Each row reports the host's time and the
// peak memory the request added (`peak_MiB`).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge_host.h"
#include "shell/bridge/request_limits.h"

namespace {

using namespace velmora;

enum Shape : std::int64_t {
  kEmptyObjects,
  kEmptyArrays,
  kNumbers,
  kShortStrings,
  kManyKeys,
  kDeepAtTheLimit,
  kShapeCount,
};

const char* shape_name(std::int64_t shape) {
  static constexpr const char* kNames[] = {"empty objects", "empty arrays", "numbers",
                                           "short strings", "many keys",    "256 deep"};
  return kNames[shape];
}

// A JSON payload of the shape at the request limits: as close to `size`
// bytes and to the value limit (less a few values for the channel message's
// own members) as its pieces allow, and past neither; with `any_values`, at
// the byte limit alone.
std::string payload(std::int64_t shape, std::size_t size, bool any_values = false) {
  const std::size_t max_values = any_values ? SIZE_MAX : bridge::kMaxBodyValues - 32;
  std::string text;
  std::size_t values = 1;
  if (shape == kManyKeys) {
    text = "{";
    for (std::uint64_t key = 0; values + 2 <= max_values; ++key, values += 2) {
      const std::string member = "\"k" + std::to_string(key) + "\":0,";
      if (text.size() + member.size() + 1 > size) break;
      text += member;
    }
    text.back() = '}';
    return text;
  }
  std::string piece;
  std::size_t piece_values = 1;
  switch (shape) {
    case kEmptyObjects:
      piece = "{},";
      break;
    case kEmptyArrays:
      piece = "[],";
      break;
    case kNumbers:
      piece = "1,";
      break;
    case kShortStrings:
      piece = "\"a\",";
      break;
    default:  // arrays nested to the limit, inside the payload's own array
      piece = std::string(bridge::kMaxBodyDepth - 1, '[') +
              std::string(bridge::kMaxBodyDepth - 1, ']') + ",";
      piece_values = bridge::kMaxBodyDepth - 1;
  }
  text = "[";
  while (text.size() + piece.size() + 1 <= size && values + piece_values <= max_values) {
    text += piece;
    values += piece_values;
  }
  text.back() = ']';
  return text;
}

// Resident memory in KiB: now, and the peak since the last reset.
std::int64_t status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::string(field).size()));
  }
  return -1;
}

// Gives the heap's free memory back first, so that what an iteration takes
// shows in the resident memory even where an earlier one freed as much.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs `one` per iteration with the peak resident memory it added as a
// counter.
template <typename Request>
void measure(benchmark::State& state, Request one) {
  std::int64_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_peak();
    const std::int64_t before = status_kib("VmRSS:");
    state.ResumeTiming();
    one();
    state.PauseTiming();
    peak = std::max(peak, status_kib("VmHWM:") - before);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.SetLabel(shape_name(state.range(0)));
}

// The IPC scheme's body at the size limit.
void BM_IpcSchemeAtTheLimit(benchmark::State& state) {
  bench::BridgeHost host;
  const std::string body = payload(state.range(0), bridge::kMaxRequestBytes);
  platform::SchemeRequest request;
  request.method = "POST";
  request.uri = "ipc://localhost/plugin%3Awindow%7Cstart_dragging";
  request.headers = {{"Content-Type", "application/json"},
                     {"x-velmora-callback", "1"},
                     {"x-velmora-error", "2"},
                     {"x-velmora-invoke-key", std::string(bench::kKey)},
                     {"Origin", "https://localhost:47443"}};
  request.body.assign(body.begin(), body.end());
  measure(state, [&] {
    std::uint16_t status = 0;
    host.ipc(request,
             [&status](const platform::SchemeResponse& response) { status = response.status; });
    benchmark::DoNotOptimize(status);
  });
}

// The message channel's whole text at the size limit.
void BM_ChannelAtTheLimit(benchmark::State& state) {
  bench::BridgeHost host;
  const std::string head = R"({"cmd":"plugin:window|start_dragging","callback":1,"error":2,)";
  const std::string tail = R"(,"__VELMORA_INVOKE_KEY__":")" + std::string(bench::kKey) + "\"}";
  const std::string text =
      head + "\"payload\":" +
      payload(state.range(0), bridge::kMaxRequestBytes - head.size() - tail.size() - 10) + tail;
  measure(state, [&] {
    std::size_t answered = 0;
    host.handlers.on_message(
        {text, platform::PostingFrame::kTopLevel, "https://localhost:47443/",
         [&answered](const platform::MessageAnswer& answer) { answered = answer.text.size(); }});
    benchmark::DoNotOptimize(answered);
  });
}

// A text of the byte limit, of any number of values, with a wrong key: what
// a page without the key can make the host do before the key is tested.
void BM_ChannelWrongKeyAtTheLimit(benchmark::State& state) {
  bench::BridgeHost host;
  const std::string head = R"({"cmd":"plugin:window|start_dragging","callback":1,"error":2,)";
  const std::string tail = R"(,"__VELMORA_INVOKE_KEY__":"wrong-wrong-wrong-wr"})";
  const std::string text =
      head + "\"payload\":" +
      payload(state.range(0), bridge::kMaxRequestBytes - head.size() - tail.size() - 10, true) +
      tail;
  measure(state, [&] {
    host.handlers.on_message({text, platform::PostingFrame::kTopLevel, "https://localhost:47443/",
                              [](const platform::MessageAnswer&) {}});
  });
}

// The JSON reader alone on the IPC scheme's body, for comparison.
void BM_JsonReaderAlone(benchmark::State& state) {
  const std::string body = payload(state.range(0), bridge::kMaxRequestBytes);
  measure(state, [&] {
    auto value = nlohmann::json::parse(body);
    benchmark::DoNotOptimize(value);
  });
}

void shapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->DenseRange(0, kShapeCount - 1)->Iterations(2)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_JsonReaderAlone)->Apply(shapes);
BENCHMARK(BM_IpcSchemeAtTheLimit)->Apply(shapes);
BENCHMARK(BM_ChannelAtTheLimit)->Apply(shapes);
BENCHMARK(BM_ChannelWrongKeyAtTheLimit)->Apply(shapes);

}  // namespace
