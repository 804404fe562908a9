// Shared plumbing of the WPT URL suites: loading the data files and holding
// each suite's results against the list of expected failures.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "support/url/url.h"

namespace velmora::testing {

// A file of the WPT url/ folder, parsed.
nlohmann::json load_wpt_file(std::string_view file_name);

// "a": "b" mismatch descriptions of every getter named in `expected` (a JSON
// object of getter name to value); empty when all agree.
std::string describe_getter_mismatches(const url::Url& url, const nlohmann::json& expected);

// A readable, unique name for a case: its JSON strings joined.
std::string case_id(std::initializer_list<nlohmann::json> parts);

class SuiteResults {
 public:
  explicit SuiteResults(std::string suite) : suite_(std::move(suite)) {}
  // Records one case; `mismatch` is empty when the case passed.
  void record(const std::string& id, const std::string& mismatch);
  // Fails the current test for every case that failed without being listed
  // in expected_failures.json, every listed case that passed, and every
  // listed case that the suite no longer has.
  void expect_only_listed_failures() const;

 private:
  std::string suite_;
  std::set<std::string> ran_;
  std::map<std::string, std::string> failed_;
};

}  // namespace velmora::testing
