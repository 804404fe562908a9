// The host side of one page request: parsing, the invoke-key test, the
// request gate over the program's catalogue with an empty grant set, and
// the reply. The goal is under 5 µs per request.
#include <benchmark/benchmark.h>

#include <string>

#include "bridge_host.h"

namespace {

using namespace velmora;
using bench::kKey;
using Host = bench::BridgeHost;

platform::SchemeRequest click_request(std::string key = std::string(kKey)) {
  platform::SchemeRequest request;
  request.method = "POST";
  request.uri = "ipc://localhost/plugin%3Aopener%7Copen_url";
  request.headers = {{"Content-Type", "application/json"},
                     {"x-velmora-callback", "3141592653"},
                     {"x-velmora-error", "2718281828"},
                     {"x-velmora-invoke-key", std::move(key)},
                     {"Origin", "https://localhost:47443"},
                     {"Accept", "*/*"},
                     {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15"}};
  const std::string body = R"({"url":"https://example.com/capsules/2024/letter?from=me"})";
  request.body.assign(body.begin(), body.end());
  return request;
}

// The road of one intercepted link click, refused by the gate.
void BM_IpcSchemeRefusal(benchmark::State& state) {
  Host host;
  const platform::SchemeRequest request = click_request();
  for (auto _ : state) {
    host.ipc(request,
             [](platform::SchemeResponse response) { benchmark::DoNotOptimize(response); });
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IpcSchemeRefusal);

// A request with a wrong key stops at the key test.
void BM_IpcSchemeWrongKey(benchmark::State& state) {
  Host host;
  const platform::SchemeRequest request = click_request("0123456789abcdefghiX");
  for (auto _ : state) {
    host.ipc(request,
             [](platform::SchemeResponse response) { benchmark::DoNotOptimize(response); });
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IpcSchemeWrongKey);

void BM_MessageChannelRefusal(benchmark::State& state) {
  Host host;
  const platform::PostedMessage message{
      R"({"cmd":"plugin:opener|open_url","callback":3141592653,"error":2718281828,)"
      R"("options":{"customProtocolIpcBlocked":true},)"
      R"("payload":{"url":"https://example.com/capsules/2024/letter?from=me"},)"
      R"("__VELMORA_INVOKE_KEY__":"0123456789abcdefghij"})",
      platform::PostingFrame::kTopLevel, "https://localhost:47443/",
      [](const platform::MessageAnswer& answer) { benchmark::DoNotOptimize(answer.text); }};
  for (auto _ : state) {
    host.handlers.on_message(message);
    host.webview->evaluated.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageChannelRefusal);

}  // namespace
