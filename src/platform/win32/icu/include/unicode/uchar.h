// Unicode character properties from the system's ICU: only the identifier
// properties that URL pattern group names use.
#pragma once

#include "unicode/utypes.h"

// NOLINTBEGIN(readability-identifier-naming): the names are the ABI's own.

enum UProperty : std::int32_t {
  UCHAR_ID_CONTINUE = 15,
  UCHAR_ID_START = 16,
};

// Without the system's ICU, only ASCII code points can have either property.
UBool u_hasBinaryProperty(UChar32 c, UProperty which);

// NOLINTEND(readability-identifier-naming)
