#include "support/urlpattern/pattern_string_generator.h"

#include "support/text/ascii.h"
#include "support/text/utf8.h"
#include "support/urlpattern/escape.h"
#include "support/urlpattern/unicode.h"

namespace velmora::urlpattern {
namespace {

char32_t first_code_point(std::string_view value) {
  std::size_t position = 0;
  return value.empty() ? 0 : text::next_code_point(value, position);
}

bool starts_with_ascii_digit(std::string_view value) {
  return !value.empty() && text::is_ascii_digit(value.front());
}

}  // namespace

std::string generate_pattern_string(const std::vector<Part>& part_list,
                                    const ParseOptions& options) {
  // 1. Let result be the empty string.
  std::string result;
  // 2-3. For each index of the part list's indices:
  for (std::size_t index = 0; index < part_list.size(); ++index) {
    // 3.1-3. Let part, previous part and next part be the parts at index, index − 1, index + 1.
    const Part& part = part_list[index];
    const Part* previous_part = index > 0 ? &part_list[index - 1] : nullptr;
    const Part* next_part = index + 1 < part_list.size() ? &part_list[index + 1] : nullptr;
    // 3.4. If part's type is "fixed-text" then:
    if (part.type == PartType::kFixedText) {
      if (part.modifier == PartModifier::kNone) {
        result += escape_pattern_string(part.value);
        continue;
      }
      result += "{";
      result += escape_pattern_string(part.value);
      result += "}";
      result += convert_modifier_to_string(part.modifier);
      continue;
    }
    // 3.5. Let custom name be true if part's name[0] is not an ASCII digit.
    const bool custom_name = !starts_with_ascii_digit(part.name);
    // 3.6. Let needs grouping be true if part's suffix is not empty, or its prefix is
    // neither empty nor options's prefix code point.
    bool needs_grouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix_code_point);
    // 3.7. If needs grouping is false, custom name is true, part is an unmodified
    // segment wildcard, and next part exists with an empty prefix and suffix:
    if (!needs_grouping && custom_name && part.type == PartType::kSegmentWildcard &&
        part.modifier == PartModifier::kNone && next_part != nullptr && next_part->prefix.empty() &&
        next_part->suffix.empty()) {
      if (next_part->type == PartType::kFixedText) {
        // 3.7.1. Group if next part's value starts with a valid name code point.
        needs_grouping = !next_part->value.empty() &&
                         is_valid_name_code_point(first_code_point(next_part->value), false);
      } else {
        // 3.7.2. Otherwise group if next part's name starts with an ASCII digit.
        needs_grouping = starts_with_ascii_digit(next_part->name);
      }
    }
    // 3.8. If needs grouping is false, part's prefix is empty, and previous part is
    // fixed text ending with options's prefix code point, then group.
    if (!needs_grouping && part.prefix.empty() && previous_part != nullptr &&
        previous_part->type == PartType::kFixedText && !previous_part->value.empty() &&
        !options.prefix_code_point.empty() &&
        std::string_view(previous_part->value).ends_with(options.prefix_code_point)) {
      needs_grouping = true;
    }
    // 3.9. Assert: part's name is not the empty string or null.
    // 3.10. If needs grouping is true, then append "{" to the end of result.
    if (needs_grouping) result += "{";
    // 3.11. Append the result of running escape a pattern string given part's prefix.
    result += escape_pattern_string(part.prefix);
    // 3.12. If custom name is true: append ":" and part's name.
    if (custom_name) {
      result += ":";
      result += part.name;
    }
    if (part.type == PartType::kRegexp) {
      // 3.13. If part's type is "regexp": "(" value ")".
      result += "(";
      result += part.value;
      result += ")";
    } else if (part.type == PartType::kSegmentWildcard && !custom_name) {
      // 3.14. Otherwise if an unnamed segment wildcard: "(" segment wildcard regexp ")".
      result += "(";
      result += generate_segment_wildcard_regexp(options);
      result += ")";
    } else if (part.type == PartType::kFullWildcard) {
      // 3.15. Otherwise if part's type is "full-wildcard":
      if (!custom_name &&
          (previous_part == nullptr || previous_part->type == PartType::kFixedText ||
           previous_part->modifier != PartModifier::kNone || needs_grouping ||
           !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexpValue;
        result += ")";
      }
    }
    // 3.16. If part is a named segment wildcard whose suffix starts with a valid name
    // code point, append "\".
    if (part.type == PartType::kSegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(first_code_point(part.suffix), false)) {
      result += "\\";
    }
    // 3.17. Append the result of running escape a pattern string given part's suffix.
    result += escape_pattern_string(part.suffix);
    // 3.18. If needs grouping is true, then append "}" to the end of result.
    if (needs_grouping) result += "}";
    // 3.19. Append the result of running convert a modifier to a string given part's modifier.
    result += convert_modifier_to_string(part.modifier);
  }
  // 4. Return result.
  return result;
}

std::string escape_pattern_string(std::string_view input) {
  return backslash_escape(input, "+*?:{}()\\");
}

}  // namespace velmora::urlpattern
