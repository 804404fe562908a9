#include "support/urlpattern/regexp_generator.h"

#include "support/urlpattern/escape.h"

namespace velmora::urlpattern {

RegexpAndNameList generate_regular_expression_and_name_list(const std::vector<Part>& part_list,
                                                            const ParseOptions& options) {
  // 1. Let result be "^".
  std::string result = "^";
  // 2. Let name list be a new list.
  std::vector<std::string> name_list;
  // 3. For each part of part list:
  for (const Part& part : part_list) {
    const std::string_view modifier = convert_modifier_to_string(part.modifier);
    // 3.1. If part's type is "fixed-text":
    if (part.type == PartType::kFixedText) {
      if (part.modifier == PartModifier::kNone) {
        // 3.1.1. If part's modifier is "none", append the escaped value.
        result += escape_regexp_string(part.value);
      } else {
        // 3.1.2. Otherwise: "(?:<fixed text>)<modifier>".
        result += "(?:";
        result += escape_regexp_string(part.value);
        result += ")";
        result += modifier;
      }
      continue;
    }
    // 3.2. Assert: part's name is not the empty string.
    // 3.3. Append part's name to name list.
    name_list.push_back(part.name);
    // 3.4. Let regexp value be part's value.
    std::string regexp_value = part.value;
    if (part.type == PartType::kSegmentWildcard) {
      // 3.5. If part's type is "segment-wildcard", use the segment wildcard regexp.
      regexp_value = generate_segment_wildcard_regexp(options);
    } else if (part.type == PartType::kFullWildcard) {
      // 3.6. Otherwise if part's type is "full-wildcard", use the full wildcard regexp value.
      regexp_value = kFullWildcardRegexpValue;
    }
    // 3.7. If part's prefix is the empty string and part's suffix is the empty string:
    if (part.prefix.empty() && part.suffix.empty()) {
      if (part.modifier == PartModifier::kNone || part.modifier == PartModifier::kOptional) {
        // 3.7.1. "(<regexp value>)<modifier>"
        result += "(";
        result += regexp_value;
        result += ")";
        result += modifier;
      } else {
        // 3.7.2. "((?:<regexp value>)<modifier>)"
        result += "((?:";
        result += regexp_value;
        result += ")";
        result += modifier;
        result += ")";
      }
      continue;
    }
    // 3.8. If part's modifier is "none" or "optional":
    if (part.modifier == PartModifier::kNone || part.modifier == PartModifier::kOptional) {
      // "(?:<prefix>(<regexp value>)<suffix>)<modifier>"
      result += "(?:";
      result += escape_regexp_string(part.prefix);
      result += "(";
      result += regexp_value;
      result += ")";
      result += escape_regexp_string(part.suffix);
      result += ")";
      result += modifier;
      continue;
    }
    // 3.9-10. Assert: the modifier repeats, and there is a prefix or suffix.
    // 3.11-22. "(?:<prefix>((?:<regexp value>)(?:<suffix><prefix>(?:<regexp value>))*)<suffix>)?"
    result += "(?:";
    result += escape_regexp_string(part.prefix);
    result += "((?:";
    result += regexp_value;
    result += ")(?:";
    result += escape_regexp_string(part.suffix);
    result += escape_regexp_string(part.prefix);
    result += "(?:";
    result += regexp_value;
    result += "))*)";
    result += escape_regexp_string(part.suffix);
    result += ")";
    // 3.23. If part's modifier is "zero-or-more" then append "?" to the end of result.
    if (part.modifier == PartModifier::kZeroOrMore) result += "?";
  }
  // 4. Append "$" to the end of result.
  result += "$";
  // 5. Return (result, name list).
  return {std::move(result), std::move(name_list)};
}

std::string escape_regexp_string(std::string_view input) {
  return backslash_escape(input, ".+*?^${}()[]|/\\");
}

}  // namespace velmora::urlpattern
