/*
 * Tests whether a code point may start or continue a group name, combining ICU's ID_Start and
 * ID_Continue properties with '$', '_' and the joiners U+200C and U+200D.
 */
#include "support/urlpattern/unicode.h"

#include <unicode/uchar.h>

namespace velmora::urlpattern {

bool is_valid_name_code_point(char32_t code_point, bool first) {
  const auto c = static_cast<UChar32>(code_point);
  // https://tc39.es/ecma262/#prod-IdentifierStartChar
  if (first) return c == '$' || c == '_' || u_hasBinaryProperty(c, UCHAR_ID_START);
  // https://tc39.es/ecma262/#prod-IdentifierPartChar
  return c == '$' || c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

}  // namespace velmora::urlpattern
