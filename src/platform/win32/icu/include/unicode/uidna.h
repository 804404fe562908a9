// UTS #46 processing from the system's ICU: only what domain to ASCII uses.
#pragma once

#include <cstdint>

#include "unicode/utypes.h"

// NOLINTBEGIN(readability-identifier-naming): the names are the ABI's own.

struct UIDNA;  // opaque

enum : std::uint32_t {
  UIDNA_CHECK_BIDI = 4,
  UIDNA_CHECK_CONTEXTJ = 8,
  UIDNA_NONTRANSITIONAL_TO_ASCII = 0x10,
  UIDNA_NONTRANSITIONAL_TO_UNICODE = 0x20,
};

enum : std::uint32_t {
  UIDNA_ERROR_EMPTY_LABEL = 1,
  UIDNA_ERROR_LABEL_TOO_LONG = 2,
  UIDNA_ERROR_DOMAIN_NAME_TOO_LONG = 4,
  UIDNA_ERROR_LEADING_HYPHEN = 8,
  UIDNA_ERROR_TRAILING_HYPHEN = 0x10,
  UIDNA_ERROR_HYPHEN_3_4 = 0x20,
};

struct UIDNAInfo {
  std::int16_t size;
  UBool isTransitionalDifferent;
  UBool reservedB3;
  std::uint32_t errors;
  std::int32_t reservedI2;
  std::int32_t reservedI3;
};

#define UIDNA_INFO_INITIALIZER \
  { static_cast<std::int16_t>(sizeof(UIDNAInfo)), 0, 0, 0, 0, 0 }

// Without the system's ICU, opening fails with U_MISSING_RESOURCE_ERROR.
UIDNA* uidna_openUTS46(std::uint32_t options, UErrorCode* status);

std::int32_t uidna_nameToASCII_UTF8(const UIDNA* idna, const char* name, std::int32_t length,
                                    char* dest, std::int32_t capacity, UIDNAInfo* info,
                                    UErrorCode* status);

// NOLINTEND(readability-identifier-naming)
