// Unicode identifier properties for pattern group names, from ICU.
#pragma once

namespace velmora::urlpattern {

// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point: the
// ECMAScript IdentifierStart (first) or IdentifierPart sets.
bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace velmora::urlpattern
