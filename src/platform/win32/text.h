// Text at the boundary to Windows: the portable code speaks UTF-8, the
// system's wide-character calls speak UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace velmora::platform::win32 {

// Ill-formed input becomes U+FFFD, as the system's converter does.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

// The system's description of an error code, e.g. "Access is denied.
// (error 5)"; the code alone when the system has no text for it.
std::string system_error_text(DWORD code);

}  // namespace velmora::platform::win32
