/*
 * Loads system DLLs by name; a repeated call just raises the loader's count.
 */
#include "platform/win32/system_library.h"

namespace velmora::platform::win32 {

HMODULE system_module(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace velmora::platform::win32
