// https://urlpattern.spec.whatwg.org/#canon-processing-for-init
#pragma once

#include <cstdint>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

// The type argument: "pattern" keeps pattern syntax, "url" canonicalises values.
enum class InitType : std::uint8_t { kPattern, kUrl };

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit. The initial
// component values are null for "pattern" and the empty string for "url",
// the only two ways the standard calls it.
Expected<Init, PatternError> process_init(const Init& init, InitType type);

}  // namespace velmora::urlpattern
