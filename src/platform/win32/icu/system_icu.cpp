// The ICU functions the project calls, forwarded to the ICU that Windows
// ships (icu.dll, Windows 10 1903 and later). Where the system has none, as
// on older Windows and in Wine, IDNA cannot be opened and only ASCII code
// points have identifier properties: non-ASCII domains (and non-ASCII group
// names in URL patterns) then fail with a clear error, and everything else
// works as before.
#include "unicode/uchar.h"
#include "unicode/uidna.h"

#include "platform/win32/system_library.h"

namespace {

constexpr const wchar_t* kIcu = L"icu.dll";

template <typename Function>
Function* icu_function(const char* name) {
  return velmora::platform::win32::system_function<Function>(kIcu, name);
}

}  // namespace

UIDNA* uidna_openUTS46(std::uint32_t options, UErrorCode* status) {
  static auto* const kSystemOpen = icu_function<decltype(uidna_openUTS46)>("uidna_openUTS46");
  if (U_FAILURE(*status)) return nullptr;
  if (kSystemOpen == nullptr) {
    *status = U_MISSING_RESOURCE_ERROR;
    return nullptr;
  }
  return kSystemOpen(options, status);
}

std::int32_t uidna_nameToASCII_UTF8(const UIDNA* idna, const char* name, std::int32_t length,
                                    char* dest, std::int32_t capacity, UIDNAInfo* info,
                                    UErrorCode* status) {
  static auto* const kSystemNameToAscii =
      icu_function<decltype(uidna_nameToASCII_UTF8)>("uidna_nameToASCII_UTF8");
  if (U_FAILURE(*status)) return 0;
  if (kSystemNameToAscii == nullptr) {
    *status = U_MISSING_RESOURCE_ERROR;
    return 0;
  }
  return kSystemNameToAscii(idna, name, length, dest, capacity, info, status);
}

UBool u_hasBinaryProperty(UChar32 c, UProperty which) {
  static auto* const kSystemHasProperty =
      icu_function<decltype(u_hasBinaryProperty)>("u_hasBinaryProperty");
  if (kSystemHasProperty != nullptr) return kSystemHasProperty(c, which);
  // Without ICU, the ASCII part of the two identifier properties, which
  // Unicode keeps fixed; other code points have neither.
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const bool continues = letter || (c >= '0' && c <= '9') || c == '_';
  return static_cast<UBool>(which == UCHAR_ID_START ? letter : continues);
}
