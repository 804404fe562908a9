// urltestdata.json: parsing with and without a base URL.
#include <gtest/gtest.h>

#include "exact_buffer.h"
#include "wpt_suite.h"

namespace velmora::testing {
namespace {

// Parses `input` against `base` (null: no base) the way the URL constructor
// does, each string in a buffer of exactly its size.
Expected<url::Url, url::ParseError> parse_case(const std::string& input,
                                               const nlohmann::json& base) {
  const ExactBuffer input_copy(input);
  if (base.is_null()) return url::parse(input_copy.view());
  const ExactBuffer base_copy(base.get<std::string>());
  auto parsed_base = url::parse(base_copy.view());
  if (!parsed_base) return parsed_base;
  return url::parse(input_copy.view(), &*parsed_base);
}

std::string run_case(const nlohmann::json& test) {
  const auto parsed = parse_case(test.at("input").get<std::string>(), test.at("base"));
  if (test.value("failure", false)) {
    return parsed ? "parsed to " + parsed->href() + " but should fail" : "";
  }
  if (!parsed) return "failed to parse: " + parsed.error().message;
  std::string mismatches = describe_getter_mismatches(*parsed, test);
  // The serialisation must parse back to itself.
  const std::string href = parsed->href();
  const ExactBuffer href_copy(href);
  const auto reparsed = url::parse(href_copy.view());
  if (!reparsed || reparsed->href() != href) mismatches += "href does not reparse to itself; ";
  return mismatches;
}

TEST(UrlTestData, MatchesWpt) {
  SuiteResults results("urltestdata");
  for (const auto& test : load_wpt_file("urltestdata.json")) {
    if (!test.is_object()) continue;  // comments
    results.record(case_id({test.at("input"), test.at("base")}), run_case(test));
  }
  results.expect_only_listed_failures();
}

}  // namespace
}  // namespace velmora::testing
