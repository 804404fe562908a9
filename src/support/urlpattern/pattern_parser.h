// https://urlpattern.spec.whatwg.org/#parsing-pattern-strings: pattern
// strings into part lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType : std::uint8_t { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class PartModifier : std::uint8_t { kNone, kOptional, kZeroOrMore, kOneOrMore };

// https://urlpattern.spec.whatwg.org/#part
struct Part {
  PartType type = PartType::kFixedText;
  // Encoded text for kFixedText and the regexp source, unencoded, for kRegexp. Both wildcard types
  // leave it empty because the type alone implies the expression.
  std::string value;
  // Fixed text carries a modifier only when it came from a braced group: "{ab}?" gives value "ab"
  // with kOptional.
  PartModifier modifier = PartModifier::kNone;
  // Empty for fixed text. Unnamed groups get "0", "1" and so on, so generate_pattern_string treats
  // a leading digit as meaning no custom name.
  std::string name;
  // Encoded text that the modifier covers along with the group. With kPathnameOptions, "/:id"
  // yields prefix "/", while in "-:id" the "-" becomes a separate fixed-text part.
  std::string prefix;
  // Filled only from text after the group inside braces, so a non-empty suffix makes
  // generate_pattern_string write the braces back.
  std::string suffix;

  friend bool operator==(const Part&, const Part&) = default;
};

// https://urlpattern.spec.whatwg.org/#options
struct ParseOptions {
  std::string_view delimiter_code_point;  // one ASCII code point or empty
  // When empty, a character before an unbraced group always joins the pending fixed text.
  std::string_view prefix_code_point;     // one ASCII code point or empty
  IgnoreCase ignore_case = IgnoreCase::kNo;
};

// https://urlpattern.spec.whatwg.org/#default-options
inline constexpr ParseOptions kDefaultOptions{"", "", IgnoreCase::kNo};
// https://urlpattern.spec.whatwg.org/#hostname-options
inline constexpr ParseOptions kHostnameOptions{".", "", IgnoreCase::kNo};
// https://urlpattern.spec.whatwg.org/#pathname-options
inline constexpr ParseOptions kPathnameOptions{"/", "/", IgnoreCase::kNo};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = std::function<Expected<std::string, PatternError>(std::string_view)>;

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
Expected<std::vector<Part>, PatternError> parse_pattern_string(std::string_view input,
                                                               const ParseOptions& options,
                                                               const EncodingCallback& encode);

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string generate_segment_wildcard_regexp(const ParseOptions& options);

// https://urlpattern.spec.whatwg.org/#full-wildcard-regexp-value
inline constexpr std::string_view kFullWildcardRegexpValue = ".*";

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view convert_modifier_to_string(PartModifier modifier);

}  // namespace velmora::urlpattern
