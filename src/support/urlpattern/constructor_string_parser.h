// https://urlpattern.spec.whatwg.org/#constructor-string-parsing
#pragma once

#include <string_view>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
Expected<Init, PatternError> parse_constructor_string(std::string_view input);

}  // namespace velmora::urlpattern
