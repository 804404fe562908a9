// Runs one case of the WPT urlpatterntestdata.json format against our
// matcher, with the checks of the WPT urlpattern test page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora::urlpattern::wpt {

struct Case {
  std::string key;  // "Pattern: <json> Inputs: <json>", as WPT names its tests
  nlohmann::json entry;
};

// Reads a test data file. ECMAScript strings may hold lone surrogates, which
// the bindings turn into U+FFFD; the reader does the same before parsing.
std::vector<Case> load_cases(const std::string& path);

// Empty when the case passes; otherwise what differed.
std::optional<std::string> run_case(const nlohmann::json& entry);

// An expected-failures file: entries are case keys; the comment lines
// ("# ...") above an entry give its reason.
std::vector<std::string> load_expected_failures(const std::string& path);

}  // namespace velmora::urlpattern::wpt
