// Functions of system DLLs that not every supported Windows (or Wine) has,
// looked up when first needed instead of imported.
#pragma once

#include <windows.h>

namespace velmora::platform::win32 {

// The DLL of that name from the system folder, loaded once and kept for the
// life of the process; null where the system has no such DLL. Only the
// system folder is searched, so a file of the same name beside the program
// is never loaded.
HMODULE system_module(const wchar_t* name);

// The exported function `name` of the system DLL `module`, typed as
// `Function`; null where the DLL or the export is missing.
template <typename Function>
Function* system_function(const wchar_t* module, const char* name) {
  HMODULE handle = system_module(module);
  if (handle == nullptr) return nullptr;
  // GetProcAddress hands out a generic function pointer; the caller names
  // the real type, which is the DLL's documented signature.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

}  // namespace velmora::platform::win32
