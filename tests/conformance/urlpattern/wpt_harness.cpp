/*
 * Runs URLPattern data cases against the UrlPattern class and describes the first difference
 * found, or returns nothing for a pass. load_cases repairs and parses a data file and gives each
 * entry a key; run_case then takes an entry through construction, the compiled component strings,
 * test() and exec(), in that order. Expected values that a case leaves out are derived from its
 * pattern and inputs. The keys from load_expected_failures are meant to be compared with those of
 * load_cases, so both must be spelt identically.
 */
#include "wpt_harness.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>
#include <variant>

#include "support/url/url.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern::wpt {
namespace {

using nlohmann::json;

// Drives all the per-component comparisons. baseURL is not among the names, so it is accepted as
// input but not compared in the inputs that exec() returns.
constexpr std::array<const char*, 8> kComponents = {"protocol", "username", "password", "hostname",
                                                    "port",     "pathname", "search",   "hash"};

// Hands out the slot itself, so to_init can write through it and compare_inputs can read it. Null
// marks an unknown name; compare_inputs dereferences unchecked because it passes names from
// kComponents only.
std::optional<std::string>* field(Init& init, std::string_view name) {
  if (name == "protocol") return &init.protocol;
  if (name == "username") return &init.username;
  if (name == "password") return &init.password;
  if (name == "hostname") return &init.hostname;
  if (name == "port") return &init.port;
  if (name == "pathname") return &init.pathname;
  if (name == "search") return &init.search;
  if (name == "hash") return &init.hash;
  if (name == "baseURL") return &init.base_url;
  return nullptr;
}

// Any name not tested here falls through to hash, so callers must pass a name from kComponents.
// The same holds for result_component.
const std::string& pattern_component(const UrlPattern& pattern, std::string_view name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

const ComponentResult& result_component(const Result& result, std::string_view name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// The URLPatternInit dictionary conversion: known members, as strings.
Init to_init(const json& object) {
  Init init;
  for (const auto& [key, value] : object.items()) {
    // Unknown keys and values that are not strings are skipped, which leaves the member unset
    // rather than empty.
    if (auto* slot = field(init, key); slot != nullptr && value.is_string()) {
      *slot = value.get<std::string>();
    }
  }
  return init;
}

Input to_input(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return to_init(value);
}

// The arguments of the constructor or of test()/exec(), after overload
// resolution; empty when the bindings would already throw.
struct Arguments {
  // Without arguments a case behaves as if it had passed an empty dictionary.
  Input input = Init{};
  std::optional<std::string> base_url;
  Options options;
};

std::optional<Arguments> constructor_arguments(const json& args) {
  Arguments result;
  if (!args.empty()) result.input = to_input(args[0]);
  if (args.size() >= 2) {
    if (args[1].is_string()) {
      result.base_url = args[1].get<std::string>();
    } else if (args.size() == 2) {
      result.options.ignore_case =
          args[1].value("ignoreCase", false) ? IgnoreCase::kYes : IgnoreCase::kNo;
    } else {
      result.base_url = "[object Object]";  // ToString of a dictionary
    }
  }
  if (args.size() >= 3) {
    if (!args[2].is_object()) return std::nullopt;  // not convertible to URLPatternOptions
    result.options.ignore_case =
        args[2].value("ignoreCase", false) ? IgnoreCase::kYes : IgnoreCase::kNo;
  }
  return result;
}

// A second input counts only when it is a string; otherwise the base URL stays unset.
Arguments match_arguments(const json& entry) {
  Arguments result;
  if (!entry.contains("inputs")) return result;
  const json& args = entry["inputs"];
  if (!args.empty()) result.input = to_input(args[0]);
  if (args.size() >= 2 && args[1].is_string()) result.base_url = args[1].get<std::string>();
  return result;
}

// Quotes keep an empty string, shown as "", apart from a value that is not set.
std::string show(const std::optional<std::string>& value) {
  return value ? "\"" + *value + "\"" : "undefined";
}

// The pattern string the WPT page expects when the case gives none.
std::string derived_pattern_string(const json& entry, const std::string& component) {
  // operator[] on a const json does not add a missing key, so each entry must have a "pattern".
  const json& pattern = entry["pattern"];
  std::optional<url::Url> base_url;
  // The dictionary's own baseURL comes before a string in second place. A base that does not parse
  // leaves `base_url` empty, and the component then ends up as "*" unless an earlier rule decides
  // it.
  if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains("baseURL")) {
    if (auto parsed = url::parse(pattern[0]["baseURL"].get<std::string>())) base_url = *parsed;
  } else if (pattern.size() > 1 && pattern[1].is_string()) {
    if (auto parsed = url::parse(pattern[1].get<std::string>())) base_url = *parsed;
  }
  static const std::map<std::string, std::vector<std::string>> kEarlierComponents = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  // Has to come first: a component listed here is expected to be empty even where the rules below
  // would give "*" or a base URL value.
  if (entry.contains("exactly_empty_components")) {
    for (const auto& name : entry["exactly_empty_components"]) {
      if (name == component) return "";
    }
  }
  if (!pattern.empty() && pattern[0].is_object()) {
    // An empty string does not count as given and falls through, so {"search": ""} without a base
    // URL yields "*".
    if (pattern[0].contains(component) && pattern[0][component].is_string() &&
        !pattern[0][component].get<std::string>().empty()) {
      return pattern[0][component].get<std::string>();
    }
    for (const auto& earlier : kEarlierComponents.at(component)) {
      if (pattern[0].contains(earlier)) return "*";
    }
  }
  // Username and password are not inherited from the base URL; they go straight to "*".
  if (base_url && component != "username" && component != "password") {
    if (component == "protocol") return base_url->scheme;
    if (component == "hostname") return base_url->hostname();
    if (component == "port") return base_url->port_text();
    if (component == "pathname") return base_url->pathname();
    if (component == "search") return base_url->query.value_or("");
    if (component == "hash") return base_url->fragment.value_or("");
  }
  return "*";
}

// Compares the inputs that exec() reports with the expected ones, stopping at the first
// difference. The sizes are checked first because the loop indexes both lists with the same `i`.
std::optional<std::string> compare_inputs(const std::vector<Input>& actual, const json& expected) {
  if (actual.size() != expected.size()) {
    return "exec() result.inputs.length is " + std::to_string(actual.size()) + ", expected " +
           std::to_string(expected.size());
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (const auto* text = std::get_if<std::string>(&actual[i])) {
      if (!expected[i].is_string() || expected[i].get<std::string>() != *text) {
        return "exec() result.inputs[" + std::to_string(i) + "] is \"" + *text + "\"";
      }
      continue;
    }
    // Copied because field() takes a non-const Init.
    Init actual_init = std::get<Init>(actual[i]);
    Init expected_init = expected[i].is_object() ? to_init(expected[i]) : Init{};
    for (const char* component : kComponents) {
      if (*field(actual_init, component) != *field(expected_init, component)) {
        return "exec() result.inputs[" + std::to_string(i) + "][" + component + "] is " +
               show(*field(actual_init, component)) + ", expected " +
               show(*field(expected_init, component));
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<Case> load_cases(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  // Replace escaped lone surrogates by \uFFFD, keeping escaped pairs.
  std::string cleaned;
  cleaned.reserve(text.size());
  auto surrogate_at = [&](std::size_t i, char low, char high) {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return false;
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 3])));
    return a == 'd' && b >= low && b <= high;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != 'u') {
      cleaned += text[i];
      cleaned += text[++i];
      continue;
    }
    if (surrogate_at(i, '8', 'b')) {
      if (surrogate_at(i + 6, 'c', 'f')) {
        cleaned.append(text, i, 12);
        i += 11;
      } else {
        cleaned += "\\uFFFD";
        i += 5;
      }
      continue;
    }
    // Pairs are consumed whole above, so a second half met here has no first half before it.
    if (surrogate_at(i, 'c', 'f')) {
      cleaned += "\\uFFFD";
      i += 5;
      continue;
    }
    cleaned += text[i];
  }
  std::vector<Case> cases;
  const json data = json::parse(cleaned);
  for (const json& entry : data) {
    if (!entry.is_object()) continue;  // comment strings
    // The key is built from compact dumps, for example `Pattern: [{"pathname":"/a"}] Inputs:
    // undefined`. nlohmann::json sorts object keys, so their order can differ from the data file;
    // lines in the expected-failures file must follow the dumped form.
    std::string key = "Pattern: " + entry["pattern"].dump() + " Inputs: " +
                      (entry.contains("inputs") ? entry["inputs"].dump() : "undefined");
    cases.push_back({std::move(key), entry});
  }
  return cases;
}

std::optional<std::string> run_case(const json& entry) {
  const auto arguments = constructor_arguments(entry["pattern"]);
  // Arguments that cannot be converted become an ordinary PatternError, so they take the same path
  // as a constructor failure and satisfy a case that expects "error".
  auto pattern = arguments
                     ? UrlPattern::create(arguments->input, arguments->base_url, arguments->options)
                     : Expected<UrlPattern, PatternError>(
                           Unexpected(PatternError{"arguments not convertible"}));
  // Without expected_obj this is an empty object, and all eight component strings are derived from
  // the pattern.
  const json expected_obj = entry.value("expected_obj", json::object());
  if (expected_obj == "error") {
    if (pattern) return "URLPattern() constructor did not fail";
    return std::nullopt;
  }
  if (!pattern) return "URLPattern() constructor failed: " + pattern.error().message;

  for (const char* component : kComponents) {
    const std::string expected = expected_obj.contains(component)
                                     ? expected_obj[component].get<std::string>()
                                     : derived_pattern_string(entry, component);
    const std::string& actual = pattern_component(*pattern, component);
    if (actual != expected) {
      return std::string("compiled pattern property '") + component + "' is \"" + actual +
             "\", expected \"" + expected + "\"";
    }
  }

  const Arguments match = match_arguments(entry);
  // A missing expected_match reads as null, so leaving it out and writing null both mean that no
  // match is expected.
  const json expected_match = entry.value("expected_match", json());
  if (expected_match == "error") {
    // The condition asks whether the call returned a value at all, not whether it matched: a
    // result of false also counts as "did not fail".
    if (pattern->test(match.input, match.base_url)) return "test() did not fail";
    if (pattern->exec(match.input, match.base_url)) return "exec() did not fail";
    return std::nullopt;
  }
  auto test_result = pattern->test(match.input, match.base_url);
  if (!test_result) return "test() failed: " + test_result.error().message;
  const bool expected_test = !expected_match.is_null();
  if (*test_result != expected_test) {
    return std::string("test() result is ") + (*test_result ? "true" : "false");
  }
  auto exec_result = pattern->exec(match.input, match.base_url);
  if (!exec_result) return "exec() failed: " + exec_result.error().message;
  // The test() result already agrees with the case here; this makes exec() agree too, by requiring
  // an empty result when no match object is given.
  if (!expected_match.is_object()) {
    if (exec_result->has_value()) return "exec() matched, expected null";
    return std::nullopt;
  }
  if (!exec_result->has_value()) return "exec() returned null";
  // The first dereference unwraps the Expected, the second the optional match. The reference
  // points into `exec_result`, which must stay alive for the comparisons below.
  const Result& result = **exec_result;

  // exec() is expected to echo its arguments, so the case's own inputs serve as the default.
  const json expected_inputs = expected_match.contains("inputs")
                                   ? expected_match["inputs"]
                                   : entry.value("inputs", json::array());
  if (auto difference = compare_inputs(result.inputs, expected_inputs)) return difference;

  for (const char* component : kComponents) {
    json expected_component;
    if (expected_match.contains(component)) {
      expected_component = expected_match[component];
    } else {
      // A component the case does not mention is expected to match the empty string. Its default
      // pattern "*" captures that as group "0" with the value "", while an exactly empty pattern
      // has no group at all.
      expected_component = {{"input", ""}, {"groups", json::object()}};
      bool exactly_empty = false;
      if (entry.contains("exactly_empty_components")) {
        for (const auto& name : entry["exactly_empty_components"]) {
          if (name == component) exactly_empty = true;
        }
      }
      if (!exactly_empty) expected_component["groups"]["0"] = "";
    }
    const ComponentResult& actual = result_component(result, component);
    const std::string expected_input = expected_component.value("input", "");
    if (actual.input != expected_input) {
      return std::string("exec() result for ") + component + ": input is \"" + actual.input +
             "\", expected \"" + expected_input + "\"";
    }
    std::map<std::string, std::optional<std::string>> expected_groups;
    // If "groups" is missing, operator[] adds it as null, which iterates as empty, so no groups
    // are expected.
    for (const auto& [name, value] : expected_component["groups"].items()) {
      // Null stands for a group that took no part in the match and is kept distinct from one that
      // matched "".
      expected_groups[name] =
          value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
    }
    // Whole maps are compared, so a surplus or missing group fails as well as a wrong value.
    if (actual.groups != expected_groups) {
      std::string shown;
      for (const auto& [name, value] : actual.groups) shown += " " + name + "=" + show(value);
      return std::string("exec() result for ") + component + ": groups are {" + shown + " }";
    }
  }
  return std::nullopt;
}

// Returns one key per line, skipping blank lines and those starting with '#'. Nothing is trimmed,
// so stray spaces become part of the key. If the file cannot be opened the list is empty.
std::vector<std::string> load_expected_failures(const std::string& path) {
  std::vector<std::string> keys;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    keys.push_back(line);
  }
  return keys;
}

}  // namespace velmora::urlpattern::wpt
