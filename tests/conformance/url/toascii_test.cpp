// toascii.json: domain to ASCII, seen through the URL parser and the host
// and hostname setters.
#include <gtest/gtest.h>

#include "exact_buffer.h"
#include "wpt_suite.h"

namespace velmora::testing {
namespace {

// Tests one domain through the parser and then through both setters, adding up the mismatches
// instead of stopping at the first. A null `output` means that the domain must be rejected.
std::string run_case(const std::string& input, const nlohmann::json& output) {
  std::string mismatches;
  const ExactBuffer url_text("https://" + input + "/x");
  const auto parsed = url::parse(url_text.view());
  if (output.is_null()) {
    if (parsed) mismatches += "parsed to " + parsed->href() + " but should fail; ";
  } else if (!parsed) {
    mismatches += "failed to parse: " + parsed.error().message + "; ";
  } else {
    const std::string host = output.get<std::string>();
    // No port is given, so host and hostname agree. The "/x" check shows that the input ended
    // where the path begins.
    mismatches += describe_getter_mismatches(*parsed, {{"host", host},
                                                       {"hostname", host},
                                                       {"pathname", "/x"},
                                                       {"href", "https://" + host + "/x"}});
  }
  // A host that fails leaves the URL's host as it was.
  const std::string expected_host = output.is_null() ? "x" : output.get<std::string>();
  // Each setter gets a fresh URL, so what set_host did cannot influence the result of
  // set_hostname. For a null output both must leave "x", the host of the starting URL.
  for (const auto setter : {url::set_host, url::set_hostname}) {
    auto url = url::parse("https://x/x");
    const ExactBuffer value(input);
    setter(*url, value.view());
    mismatches +=
        describe_getter_mismatches(*url, {{"host", expected_host}, {"hostname", expected_host}});
  }
  return mismatches;
}

TEST(UrlToAscii, MatchesWpt) {
  SuiteResults results("toascii");
  for (const auto& test : load_wpt_file("toascii.json")) {
    if (!test.is_object()) continue;  // comments
    // The id is the input as JSON text, quotes included, and that is how the expected-failures
    // list must spell it.
    results.record(case_id({test.at("input")}),
                   run_case(test.at("input").get<std::string>(), test.at("output")));
  }
  results.expect_only_listed_failures();
}

}  // namespace
}  // namespace velmora::testing
