// test(url) on a typical remote-context pattern, the access authority's hot
// path: once per page request. Reported as time per test; the baseline in the
// same run is the URL parse that produces the tested URL.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/url/url.h"
#include "support/urlpattern/urlpattern.h"

namespace {

using velmora::urlpattern::UrlPattern;

UrlPattern make_pattern(const std::string& text) {
  auto pattern = UrlPattern::create(text);
  if (!pattern) std::abort();
  return std::move(*pattern);
}

std::vector<velmora::url::Url> make_urls() {
  std::vector<velmora::url::Url> urls;
  for (const char* text : {"https://app.example.com/index.html", "https://example.com/",
                           "https://cdn.assets.example.com/js/app.js?v=3#top",
                           "https://evil.test/?https://app.example.com/"}) {
    auto url = velmora::url::parse(text);
    if (!url) std::abort();
    urls.push_back(std::move(*url));
  }
  return urls;
}

void run_test(benchmark::State& state, const std::string& pattern_text) {
  const UrlPattern pattern = make_pattern(pattern_text);
  const auto urls = make_urls();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pattern.test(urls[i++ % urls.size()]));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_TestRemoteContextWildcardHost(benchmark::State& state) {
  run_test(state, "https://*.example.com/*");
}
BENCHMARK(BM_TestRemoteContextWildcardHost);

void BM_TestExactOrigin(benchmark::State& state) { run_test(state, "https://app.example.com/*"); }
BENCHMARK(BM_TestExactOrigin);

void BM_TestNamedGroupsAndRegexp(benchmark::State& state) {
  run_test(state, "https://:sub.example.com/:dir/(.*\\.js)?");
}
BENCHMARK(BM_TestNamedGroupsAndRegexp);

// Baseline: parsing the URL a page request carries, which precedes every test.
void BM_BaselineParseUrl(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::url::parse("https://app.example.com/index.html"));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BaselineParseUrl);

void BM_CreatePattern(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(UrlPattern::create(std::string("https://*.example.com/*")));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_CreatePattern);

}  // namespace
