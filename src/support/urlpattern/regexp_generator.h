// https://urlpattern.spec.whatwg.org/#converting-part-lists-to-regular-expressions
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/urlpattern/pattern_parser.h"

namespace velmora::urlpattern {

// The regular expression is in ECMAScript syntax, for the "v" flag.
struct RegexpAndNameList {
  std::string regular_expression;
  std::vector<std::string> name_list;
};

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
RegexpAndNameList generate_regular_expression_and_name_list(const std::vector<Part>& part_list,
                                                            const ParseOptions& options);

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input);

}  // namespace velmora::urlpattern
