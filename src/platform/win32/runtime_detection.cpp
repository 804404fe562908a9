#include "platform/win32/runtime_detection.h"

#include <windows.h>

#include <string>

#include "platform/win32/runtime_version.h"

namespace velmora::platform::win32 {
namespace {

bool version_names_runtime(HKEY root, const std::wstring& key) {
  wchar_t version[128] = {};
  DWORD size = sizeof(version);
  // RRF_RT_REG_SZ: a value of another type counts as absent. The text comes
  // back terminated.
  if (RegGetValueW(root, key.c_str(), std::wstring(kRuntimeVersionValue).c_str(), RRF_RT_REG_SZ,
                   nullptr, version, &size) != ERROR_SUCCESS) {
    return false;
  }
  return names_installed_runtime(version);
}

}  // namespace

bool engine_runtime_installed() {
  const std::wstring client(kRuntimeClientKey);
  // The program is 64-bit, so the per-machine key of 32-bit Windows does
  // not apply.
  return version_names_runtime(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\" + client) ||
         version_names_runtime(HKEY_CURRENT_USER, L"Software\\" + client);
}

}  // namespace velmora::platform::win32
