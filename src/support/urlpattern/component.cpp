#include "support/urlpattern/component.h"

#include "support/urlpattern/pattern_string_generator.h"
#include "support/urlpattern/regexp_generator.h"

namespace velmora::urlpattern {

Expected<Component, PatternError> compile_component(std::string_view input,
                                                    const EncodingCallback& encoding_callback,
                                                    const ParseOptions& options) {
  // 1. Let part list be the result of running parse a pattern string given input,
  // options, and encoding callback.
  auto part_list = parse_pattern_string(input, options, encoding_callback);
  if (!part_list) return Unexpected(std::move(part_list).error());
  // 2. Let (regular expression string, name list) be the result of running generate a
  // regular expression and name list given part list and options.
  auto [regular_expression_string, name_list] =
      generate_regular_expression_and_name_list(*part_list, options);
  // 3-6. Let regular expression be RegExpCreate(regular expression string, flags),
  // with flags "vi" when ignoring case and "v" otherwise; if this throws, throw a TypeError.
  auto regular_expression = Regex::create(regular_expression_string, options.ignore_case);
  if (!regular_expression) return Unexpected(std::move(regular_expression).error());
  // 7. Let pattern string be the result of running generate a pattern string given
  // part list and options.
  std::string pattern_string = generate_pattern_string(*part_list, options);
  // 8-9. Let has regexp groups be true if any part's type is "regexp".
  bool has_regexp_groups = false;
  for (const Part& part : *part_list) {
    if (part.type == PartType::kRegexp) has_regexp_groups = true;
  }
  const bool matches_everything =
      part_list->size() == 1 && part_list->front().type == PartType::kFullWildcard &&
      part_list->front().modifier == PartModifier::kNone && part_list->front().prefix.empty() &&
      part_list->front().suffix.empty();
  // 10. Return a new component.
  return Component{std::move(pattern_string), std::move(*regular_expression), std::move(name_list),
                   has_regexp_groups, matches_everything};
}

bool protocol_component_matches_special_scheme(const Component& protocol_component) {
  // 1-2. For each scheme of the special scheme list:
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    // 2.1-2. If RegExpBuiltinExec(protocol component's regular expression, scheme) is
    // not null, then return true.
    if (test_component(protocol_component, scheme)) return true;
  }
  return false;
}

std::optional<ComponentResult> exec_component(const Component& component, std::string_view input) {
  // 1-2. Let result be a new URLPatternComponentResult whose input is input.
  ComponentResult result;
  result.input = std::string(input);
  if (component.matches_everything) {
    result.groups.emplace(component.group_name_list.front(), std::string(input));
    return result;
  }
  auto exec_result = component.regular_expression.exec(input);
  if (!exec_result) return std::nullopt;
  // 3-6. For each index from 1 to the group name list's size, set groups[name] to
  // execResult[index].
  for (std::size_t index = 1; index <= component.group_name_list.size(); ++index) {
    std::optional<std::string> value;
    if (index <= exec_result->size()) value = std::move((*exec_result)[index - 1]);
    result.groups.insert_or_assign(component.group_name_list[index - 1], std::move(value));
  }
  return result;
}

bool test_component(const Component& component, std::string_view input) {
  return component.matches_everything || component.regular_expression.test(input);
}

}  // namespace velmora::urlpattern
