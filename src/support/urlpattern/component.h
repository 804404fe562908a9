// https://urlpattern.spec.whatwg.org/#component and its compilation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"
#include "support/urlpattern/pattern_parser.h"
#include "support/urlpattern/regex.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

struct Component {
  std::string pattern_string;
  Regex regular_expression;
  std::vector<std::string> group_name_list;
  bool has_regexp_groups = false;
  // NOTE: set when the pattern is the lone "*", whose regular expression
  // matches every component string (URL components hold no line
  // terminators); matching then skips the regular expression.
  bool matches_everything = false;
};

// https://urlpattern.spec.whatwg.org/#compile-a-component
Expected<Component, PatternError> compile_component(std::string_view input,
                                                    const EncodingCallback& encoding_callback,
                                                    const ParseOptions& options);

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_special_scheme(const Component& protocol_component);

// https://urlpattern.spec.whatwg.org/#create-a-component-match-result, or
// nothing when the component does not match input.
std::optional<ComponentResult> exec_component(const Component& component, std::string_view input);
bool test_component(const Component& component, std::string_view input);

}  // namespace velmora::urlpattern
