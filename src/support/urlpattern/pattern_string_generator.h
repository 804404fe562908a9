// https://urlpattern.spec.whatwg.org/#converting-part-lists-to-pattern-strings
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/urlpattern/pattern_parser.h"

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(const std::vector<Part>& part_list,
                                    const ParseOptions& options);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input);

}  // namespace velmora::urlpattern
