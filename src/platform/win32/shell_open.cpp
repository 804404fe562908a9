#include "platform/win32/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/text.h"

namespace velmora::platform::win32 {
namespace {

// The one argument, quoted as the C runtime's command-line parser reads it:
// backslashes are literal except before a quote.
std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace

Status shell_open(const std::wstring& target, const std::optional<std::wstring>& with) {
  const std::wstring argument = with ? quoted_argument(target) : std::wstring();
  const std::wstring& file = with ? *with : target;
  // A null verb is the default verb of the file's or address's handler.
  HINSTANCE result = ShellExecuteW(nullptr, nullptr, file.c_str(),
                                   with ? argument.c_str() : nullptr, nullptr, SW_SHOWNORMAL);
  // Values above 32 mean success; GetLastError tells what failed.
  const auto code = reinterpret_cast<INT_PTR>(result);
  if (code <= 32) {
    return make_error("cannot open " + to_utf8(target) + ": " + system_error_text(GetLastError()));
  }
  return {};
}

}  // namespace velmora::platform::win32
