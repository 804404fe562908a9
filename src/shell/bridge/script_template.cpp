/*
 * Replaces placeholders in one pass from left to right, copying the text between them unchanged.
 * Script and values must match exactly: a placeholder without a value and a value without a
 * placeholder both fail, so a renamed placeholder shows up as an error.
 */
#include "shell/bridge/script_template.h"

#include <algorithm>
#include <vector>

#include "support/text/ascii.h"

namespace velmora::bridge {
namespace {

constexpr std::string_view kPrefix = "__TEMPLATE_";
constexpr std::string_view kSuffix = "__";

bool is_name_char(char c) {
  return text::is_ascii_lower_alpha(c) || text::is_ascii_digit(c) || c == '_';
}

// The end of the placeholder name that starts at `from`: names are lower
// case words joined by single underscores, and the suffix follows.
std::size_t name_end(std::string_view script, std::size_t from) {
  std::size_t at = from;
  while (at < script.size() && is_name_char(script[at])) {
    // The suffix is made of name characters, so it is tested before stepping on. In "invoke_key__"
    // the single underscore at 6 passes and the name ends at 10.
    if (script.substr(at).starts_with(kSuffix)) return at;
    ++at;
  }
  return std::string_view::npos;
}

}  // namespace

Expected<std::string> fill_template(std::string_view script,
                                    std::initializer_list<TemplateValue> values) {
  std::vector<bool> used(values.size(), false);
  std::string out;
  out.reserve(script.size());
  std::size_t copied = 0;
  for (std::size_t at = script.find(kPrefix); at != std::string_view::npos;
       at = script.find(kPrefix, copied)) {
    const std::size_t begin = at + kPrefix.size();
    const std::size_t end = name_end(script, begin);
    if (end == std::string_view::npos) {
      return make_error("the script has a malformed placeholder at offset " + std::to_string(at));
    }
    const std::string_view name = script.substr(begin, end - begin);
    const auto* const value = std::find_if(values.begin(), values.end(),
                                           [&](const TemplateValue& v) { return v.name == name; });
    if (value == values.end()) {
      return make_error("the script placeholder " + std::string(name) + " has no value");
    }
    // A placeholder may occur several times. Of two values with the same name only the first is
    // found, so the second stays unused and fails below.
    used[static_cast<std::size_t>(value - values.begin())] = true;
    out.append(script.substr(copied, at - copied)).append(value->literal);
    // The search resumes in the original script behind the suffix, so inserted text is never
    // scanned.
    copied = end + kSuffix.size();
  }
  out.append(script.substr(copied));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!used[i]) {
      return make_error("the script has no placeholder " + std::string((values.begin() + i)->name));
    }
  }
  return out;
}

}  // namespace velmora::bridge
