// Matching time per text byte for a pattern whose many stars would make a
// backtracking matcher blow up; linear matching keeps the per-byte cost flat
// as the text grows.
#include <benchmark/benchmark.h>

#include <string>

#include "support/wildcard/wildcard.h"

namespace {

void BM_ManyStarsNoMatch(benchmark::State& state) {
  std::string pattern;
  for (int i = 0; i < 64; ++i) pattern += "*a";
  pattern += "*b*";  // no tail piece: the whole text is searched for "b"
  const velmora::wildcard::Pattern compiled(pattern);
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(compiled.matches(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ManyStarsNoMatch)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);

void BM_UrlScopeEntry(benchmark::State& state) {
  const velmora::wildcard::Pattern compiled("https://*");
  const std::string url = "https://app.example.com/capsules/2024/05/open?from=mail";
  for (auto _ : state) benchmark::DoNotOptimize(compiled.matches(url));
}
BENCHMARK(BM_UrlScopeEntry);

}  // namespace
