// window_probe.exe TITLE
//
// Prints, in UTF-8, what Windows itself reports about the visible top-level
// window of that title and its child windows: one line "window<TAB>class
// <TAB>text" for it and one line "child<TAB>class<TAB>text" per child. The
// end-to-end tests read dialogs this way, through the system's own calls
// rather than through pixels. Exits 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

void print(const char* kind, HWND window) {
  wchar_t class_name[256] = {};
  GetClassNameW(window, class_name, 256);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  // Line breaks of the text stay visible as \n.
  std::string shown;
  for (const char c : utf8(text)) {
    if (c == '\n') {
      shown += "\\n";
    } else if (c != '\r') {
      shown += c;
    }
  }
  std::printf("%s\t%s\t%s\n", kind, utf8(class_name).c_str(), shown.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_probe.exe TITLE\n");
    return 2;
  }
  HWND window = FindWindowW(nullptr, argv[1]);
  if (window == nullptr || !IsWindowVisible(window)) return 1;
  print("window", window);
  EnumChildWindows(
      window,
      [](HWND child, LPARAM) -> BOOL {
        print("child", child);
        return TRUE;
      },
      0);
  std::fflush(stdout);
  return 0;
}
