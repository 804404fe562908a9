// The parser's failure value: a ParseError naming what was rejected.
#pragma once

#include <string>

#include "support/url/url.h"

namespace velmora::url::detail {

inline Unexpected<ParseError> failure(std::string message) {
  return Unexpected<ParseError>(ParseError{std::move(message)});
}

}  // namespace velmora::url::detail
