// setters_tests.json: the URL class setters.
#include <gtest/gtest.h>

#include <functional>

#include "exact_buffer.h"
#include "wpt_suite.h"

namespace velmora::testing {
namespace {

// The href setter replaces the URL only when the new value parses.
void set_href(url::Url& url, std::string_view value) {
  // A value that does not parse leaves `url` untouched, so such a case still compares the getters
  // of the starting URL.
  if (auto parsed = url::parse(value)) url = std::move(*parsed);
}

using Setter = std::function<void(url::Url&, std::string_view)>;

// Looks up setters by the attribute names that serve as top-level keys in the data file. The table
// is built on the first call and shared by later ones.
const std::map<std::string, Setter, std::less<>>& setters() {
  static const std::map<std::string, Setter, std::less<>> table = {
      {"href", set_href},
      {"protocol", url::set_protocol},
      {"username", url::set_username},
      {"password", url::set_password},
      {"host", url::set_host},
      {"hostname", url::set_hostname},
      {"port", url::set_port},
      {"pathname", url::set_pathname},
      {"search", url::set_search},
      {"hash", url::set_hash},
  };
  return table;
}

// Returns an empty string when the case passes. A starting href that does not parse is reported as
// a mismatch, so the setter is not run without a URL.
std::string run_case(const Setter& setter, const nlohmann::json& test) {
  const ExactBuffer href(test.at("href").get<std::string>());
  auto parsed = url::parse(href.view());
  if (!parsed) return "href failed to parse: " + parsed.error().message;
  const ExactBuffer new_value(test.at("new_value").get<std::string>());
  setter(*parsed, new_value.view());
  return describe_getter_mismatches(*parsed, test.at("expected"));
}

TEST(UrlSetters, MatchWpt) {
  SuiteResults results("setters_tests");
  // Needs a named variable: items() refers to the JSON it was called on, which must outlive the
  // loop.
  const nlohmann::json suite = load_wpt_file("setters_tests.json");
  for (const auto& [attribute, tests] : suite.items()) {
    if (attribute == "comment") continue;
    const auto setter = setters().find(attribute);
    // ASSERT leaves the test here, since the loop below would otherwise dereference end().
    ASSERT_NE(setter, setters().end()) << "no setter for " << attribute;
    for (const auto& test : tests) {
      results.record(case_id({attribute, test.at("href"), test.at("new_value")}),
                     run_case(setter->second, test));
    }
  }
  results.expect_only_listed_failures();
}

}  // namespace
}  // namespace velmora::testing
