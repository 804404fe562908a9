// Prints how many WPT urlpatterntestdata.json cases pass with the regular
// expression engine this program was linked with (see src/support/urlpattern/regex.cpp).
#include <cstdio>

#include "wpt_harness.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : VELMORA_URLPATTERN_WPT_DATA;
  const auto cases = velmora::urlpattern::wpt::load_cases(path);
  std::size_t passed = 0;
  for (const auto& test_case : cases) {
    const auto failure = velmora::urlpattern::wpt::run_case(test_case.entry);
    if (!failure) {
      ++passed;
    } else if (argc > 2) {
      std::printf("FAIL %s\n  %s\n", test_case.key.c_str(), failure->c_str());
    }
  }
  std::printf("%s: %zu of %zu cases pass\n", VELMORA_URLPATTERN_ENGINE, passed, cases.size());
  return 0;
}
