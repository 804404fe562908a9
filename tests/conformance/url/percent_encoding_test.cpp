// percent-encoding.json: the UTF-8 outputs (other encodings are legacy
// concerns of HTML documents, which this parser does not serve).
#include <gtest/gtest.h>

#include "exact_buffer.h"
#include "wpt_suite.h"

namespace velmora::testing {
namespace {

TEST(UrlPercentEncoding, MatchesWptUtf8Outputs) {
  SuiteResults results("percent-encoding");
  for (const auto& test : load_wpt_file("percent-encoding.json")) {
    if (!test.is_object()) continue;  // comments
    const std::string input = test.at("input").get<std::string>();
    const std::string output = test.at("output").at("utf-8").get<std::string>();
    const ExactBuffer text("https://doesnotmatter.invalid/?" + input + "#" + input);
    const auto parsed = url::parse(text.view());
    results.record(
        case_id({input}),
        parsed ? describe_getter_mismatches(
                     *parsed, {{"href", "https://doesnotmatter.invalid/?" + output + "#" + output}})
               : "failed to parse: " + parsed.error().message);
  }
  results.expect_only_listed_failures();
}

}  // namespace
}  // namespace velmora::testing
