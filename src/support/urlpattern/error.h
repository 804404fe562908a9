// Internal shorthand for the module's TypeError-like failures.
#pragma once

#include <string>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

inline Unexpected<PatternError> pattern_error(std::string message) {
  return Unexpected<PatternError>(PatternError{std::move(message)});
}

}  // namespace velmora::urlpattern
