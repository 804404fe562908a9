/*
 * Gives the text name of a page pattern, which is "brownfield" on every path.
 */
#include "context/application_context.h"

namespace velmora::context {

std::string_view pattern_name(PagePattern pattern) {
  switch (pattern) {
    case PagePattern::kBrownfield:
      return "brownfield";
  }
  return "brownfield";
}

}  // namespace velmora::context
