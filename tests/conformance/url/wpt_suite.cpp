/*
 * Loads the URL test data, compares a parsed URL with the getter values a case expects, and
 * settles a suite's results against the expected failures. A test turns each case into a mismatch
 * string, empty for a pass, and records it under the id from case_id. The final check reads those
 * records, so it has to come after the last record call. Listed ids are matched as exact text, so
 * a change to case_id's format would invalidate the list.
 */
#include "wpt_suite.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velmora::testing {
namespace {

nlohmann::json load_json(const std::string& path) {
  std::ifstream file(path);
  // EXPECT only records the failure and carries on; the parse below then throws, because an
  // unopened stream holds no JSON.
  EXPECT_TRUE(file.is_open()) << "cannot open " << path;
  // The expected-failures file carries comments with the reasons.
  return nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
}

// suite name -> case ids listed as expected failures.
const std::map<std::string, std::set<std::string>>& expected_failures() {
  // Read once, on first use. A suite without entries has no key here, which the lookup in
  // expect_only_listed_failures allows for.
  static const std::map<std::string, std::set<std::string>> listed = [] {
    std::map<std::string, std::set<std::string>> result;
    for (const auto& entry : load_json(VELMORA_TEST_URL_EXPECTED_FAILURES)) {
      result[entry.at("suite").get<std::string>()].insert(entry.at("case").get<std::string>());
    }
    return result;
  }();
  return listed;
}

std::string getter(const url::Url& url, std::string_view name) {
  if (name == "href") return url.href();
  if (name == "origin") return url.origin();
  if (name == "protocol") return url.protocol();
  if (name == "username") return url.username;
  if (name == "password") return url.password;
  if (name == "host") return url.host_with_port();
  if (name == "hostname") return url.hostname();
  if (name == "port") return url.port_text();
  if (name == "pathname") return url.pathname();
  if (name == "search") return url.search();
  if (name == "hash") return url.hash();
  return "(unknown getter)";
}

}  // namespace

nlohmann::json load_wpt_file(std::string_view file_name) {
  return load_json(std::string(VELMORA_TEST_WPT_DIR) + "/url/" + std::string(file_name));
}

std::string describe_getter_mismatches(const url::Url& url, const nlohmann::json& expected) {
  std::string mismatches;
  static constexpr std::string_view kGetters[] = {"href",     "origin", "protocol", "username",
                                                  "password", "host",   "hostname", "port",
                                                  "pathname", "search", "hash"};
  // Walks a fixed list instead of the keys of `expected`, so a caller can pass a whole case
  // object: keys such as "input" or "base" are ignored.
  for (const std::string_view name : kGetters) {
    const auto value = expected.find(name);
    if (value == expected.end()) continue;
    const std::string actual = getter(url, name);
    if (actual != value->get<std::string>()) {
      mismatches += std::string(name) + ": got " + nlohmann::json(actual).dump() + ", want " +
                    value->dump() + "; ";
    }
  }
  return mismatches;
}

// Dumps keep the JSON quotes and escapes, so an input "a" with a null base gives `"a" null`,
// distinct from a base that is the string "null".
std::string case_id(std::initializer_list<nlohmann::json> parts) {
  std::string id;
  for (const auto& part : parts) {
    if (!id.empty()) id += ' ';
    id += part.dump();
  }
  return id;
}

// For a repeated id the latest mismatch replaces the earlier one, but a later pass does not erase
// a recorded failure.
void SuiteResults::record(const std::string& id, const std::string& mismatch) {
  ran_.insert(id);
  if (!mismatch.empty()) failed_[id] = mismatch;
}

void SuiteResults::expect_only_listed_failures() const {
  const auto found = expected_failures().find(suite_);
  const std::set<std::string> none;
  // Both branches are lvalues of the same type, so this binds without a copy; `none` must
  // therefore live as long as `listed`.
  const std::set<std::string>& listed = found == expected_failures().end() ? none : found->second;
  for (const auto& [id, mismatch] : failed_) {
    if (!listed.contains(id)) ADD_FAILURE() << suite_ << " " << id << ": " << mismatch;
  }
  for (const auto& id : listed) {
    if (!ran_.contains(id)) {
      ADD_FAILURE() << suite_ << " " << id
                    << " is listed as an expected failure but not in the suite";
    } else if (!failed_.contains(id)) {
      ADD_FAILURE() << suite_ << " " << id << " passes now; remove it from expected_failures.json";
    }
  }
}

}  // namespace velmora::testing
