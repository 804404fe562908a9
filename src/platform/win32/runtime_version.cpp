#include "platform/win32/runtime_version.h"

namespace velmora::platform::win32 {

bool names_installed_runtime(std::wstring_view version) {
  // Up to four parts of decimal digits, apart by dots.
  bool greater_than_zero = false;
  std::size_t parts = 0;
  std::size_t digits = 0;
  for (const wchar_t c : version) {
    if (c == L'.') {
      if (digits == 0 || ++parts == 4) return false;
      digits = 0;
    } else if (c >= L'0' && c <= L'9') {
      ++digits;
      greater_than_zero = greater_than_zero || c != L'0';
    } else {
      return false;
    }
  }
  return digits > 0 && greater_than_zero;
}

}  // namespace velmora::platform::win32
