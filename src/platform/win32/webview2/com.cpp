/*
 * Carries strings across COM calls, whose memory belongs to the task allocator.
 */
#include "platform/win32/webview2/com.h"

#include <cstring>

namespace velmora::platform::win32::wv2 {

std::wstring take_co_task_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::wstring copy(text);
  CoTaskMemFree(text);
  return copy;
}

LPWSTR co_task_copy(const std::wstring& text) {
  // One unit more for the terminator: "abc" takes 4 units, 8 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), bytes);
  return copy;
}

}  // namespace velmora::platform::win32::wv2
