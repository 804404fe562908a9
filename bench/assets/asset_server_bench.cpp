// One asset-server request for the start page, decompression included, with
// its parts beside it: the table lookup alone and a bare brotli decode of the
// same stream as the baseline. Goal: a request under 20 us.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <array>

#include "shell/assets/asset_server.h"
#include "shell/assets/embedded_asset_provider.h"
#include "shell/assets/embedded_assets.h"

namespace velmora::assets {
namespace {

constexpr std::string_view kOrigin = "https://localhost:47443";

void BM_ServeStartPage(benchmark::State& state) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  for (auto _ : state) {
    auto response = serve(provider, "http://velmora.localhost/index.html?x=1", kOrigin,
                          platform::CustomSchemeForm::kHttpLocalhostHost);
    benchmark::DoNotOptimize(response);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServeStartPage);

// Three lookups and decompressions that miss before the fallback finds the page.
void BM_ServeFallbackPath(benchmark::State& state) {
  const EmbeddedAssetProvider provider(embedded_asset_table());
  for (auto _ : state) {
    auto response = serve(provider, "http://velmora.localhost/a/b/c", kOrigin,
                          platform::CustomSchemeForm::kHttpLocalhostHost);
    benchmark::DoNotOptimize(response);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServeFallbackPath);

void BM_FindEntry(benchmark::State& state) {
  const EmbeddedAssetTable table = embedded_asset_table();
  for (auto _ : state) benchmark::DoNotOptimize(find_entry(table, "/index.html"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindEntry);

// Baseline: the decompression on its own, into a buffer of known size.
void BM_BaselineBrotliDecode(benchmark::State& state) {
  const EmbeddedAsset* entry = find_entry(embedded_asset_table(), "/index.html");
  std::array<std::uint8_t, 4096> out{};
  for (auto _ : state) {
    std::size_t size = out.size();
    benchmark::DoNotOptimize(
        BrotliDecoderDecompress(entry->data.size(), entry->data.data(), &size, out.data()));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineBrotliDecode);

}  // namespace
}  // namespace velmora::assets
