// The few ICU C types and error codes the project uses, declared for the
// ICU that Windows ships as icu.dll (Windows 10 1903 and later). Values are
// those of ICU's stable C API.
#pragma once

#include <cstdint>

// NOLINTBEGIN(readability-identifier-naming): the names are the ABI's own.

using UChar32 = std::int32_t;
using UBool = std::int8_t;

enum UErrorCode : std::int32_t {
  U_ZERO_ERROR = 0,
  U_MISSING_RESOURCE_ERROR = 2,
  U_BUFFER_OVERFLOW_ERROR = 15,
};

inline bool U_SUCCESS(UErrorCode code) { return code <= U_ZERO_ERROR; }
inline bool U_FAILURE(UErrorCode code) { return code > U_ZERO_ERROR; }

// NOLINTEND(readability-identifier-naming)
