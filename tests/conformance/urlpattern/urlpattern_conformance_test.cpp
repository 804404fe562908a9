// Drives every case of the WPT urlpatterntestdata.json, and our own cases in
// the same format, through the matcher. A case listed in
// expected_failures.txt must fail; any other case must pass.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "wpt_harness.h"

namespace velmora::urlpattern::wpt {
namespace {

struct DataFile {
  const char* name;
  const char* path;
};

// Parses each file once, on first request. References handed out stay valid when another path is
// loaded later, because inserting into a std::map does not move its existing elements.
const std::vector<Case>& cases_of(const char* path) {
  static std::map<std::string, std::vector<Case>> loaded;
  auto found = loaded.find(path);
  if (found == loaded.end()) found = loaded.emplace(path, load_cases(path)).first;
  return found->second;
}

const std::vector<std::string>& expected_failures() {
  static const std::vector<std::string> keys =
      load_expected_failures(VELMORA_URLPATTERN_EXPECTED_FAILURES);
  return keys;
}

bool is_expected_failure(const std::string& key) {
  const auto& keys = expected_failures();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// run_case returns a description of the failure or nothing, so a listed case must produce a
// description. A listed case that starts to pass fails here until its entry is removed.
void check(const Case& test_case) {
  const auto failure = run_case(test_case.entry);
  if (is_expected_failure(test_case.key)) {
    EXPECT_TRUE(failure.has_value())
        << "listed in expected_failures.txt but passes now; remove it: " << test_case.key;
  } else {
    EXPECT_FALSE(failure.has_value()) << test_case.key << "\n  " << failure.value_or("");
  }
}

// The parameter is an index into the loaded cases, which gives each case its own test.
class WptCase : public testing::TestWithParam<std::size_t> {};

TEST_P(WptCase, Passes) {
  const auto& cases = cases_of(VELMORA_URLPATTERN_WPT_DATA);
  ASSERT_LT(GetParam(), cases.size());
  check(cases[GetParam()]);
}

// Range leaves out its end, so n cases give the indices 0 to n-1. The file is loaded while the
// tests are being registered, before the first one runs.
INSTANTIATE_TEST_SUITE_P(UrlPatternTestData, WptCase,
                         testing::Range<std::size_t>(0,
                                                     cases_of(VELMORA_URLPATTERN_WPT_DATA).size()));

class OwnCase : public testing::TestWithParam<std::size_t> {};

TEST_P(OwnCase, Passes) {
  const auto& cases = cases_of(VELMORA_URLPATTERN_OWN_DATA);
  ASSERT_LT(GetParam(), cases.size());
  check(cases[GetParam()]);
}

// Own cases go through the same check and share the one list of expected failures.
INSTANTIATE_TEST_SUITE_P(VelmoraTestData, OwnCase,
                         testing::Range<std::size_t>(0,
                                                     cases_of(VELMORA_URLPATTERN_OWN_DATA).size()));

// Covers what check cannot: a misspelt key, or one whose case is gone, matches no case and would
// otherwise go unnoticed.
TEST(ExpectedFailures, EveryEntryNamesAnExistingCase) {
  for (const auto& key : expected_failures()) {
    bool found = false;
    for (const char* path : {VELMORA_URLPATTERN_WPT_DATA, VELMORA_URLPATTERN_OWN_DATA}) {
      for (const auto& test_case : cases_of(path)) found = found || test_case.key == key;
    }
    EXPECT_TRUE(found) << "no such case: " << key;
  }
}

// With only a few cases left in the file, the parameterised tests could still pass, hence the
// lower bound.
TEST(TestData, IsPresent) { EXPECT_GT(cases_of(VELMORA_URLPATTERN_WPT_DATA).size(), 300u); }

}  // namespace
}  // namespace velmora::urlpattern::wpt
