/*
 * Converts text between UTF-8 and UTF-16 and puts system error codes into words. Both converters
 * call the system twice, first to measure, then to fill a string of that size; system_error_text
 * passes its result through to_utf8.
 */
#include "platform/win32/text.h"

#include <climits>

namespace velmora::platform::win32 {

std::wstring to_wide(std::string_view utf8) {
  // The system call takes an int length and fails on zero, so empty or longer input yields empty
  // text.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf8.size());
  // With an explicit length no terminator is counted: the two bytes of "é" give length 1.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty() || utf16.size() > INT_MAX) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string system_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the text; LocalFree releases it.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  // System messages usually end in a line break, which would separate the text from its number.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  const std::string number = "error " + std::to_string(code);
  return text.empty() ? number : to_utf8(text) + " (" + number + ")";
}

}  // namespace velmora::platform::win32
