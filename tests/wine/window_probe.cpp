// window_probe.exe TITLE
// window_probe.exe --geometry TITLE
//
// Prints, in UTF-8, what Windows itself reports about the visible top-level
// window of that title and its child windows: one line "window<TAB>class
// <TAB>text" for it and one line "child<TAB>class<TAB>text" per child. The
// end-to-end tests read dialogs this way, through the system's own calls
// rather than through pixels. With --geometry, one line each instead:
// "client W H", "window L T R B", "work L T R B" (the primary monitor's work
// area) and "dpi N".
// Exits 1 when there is no such window.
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

void print_geometry(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  RECT outer{};
  GetWindowRect(window, &outer);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  std::printf("client %ld %ld\n", client.right, client.bottom);
  std::printf("window %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
  std::printf("work %ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
  std::printf("dpi %u\n", GetDpiForWindow(window));
}

int wmain(int argc, wchar_t** argv) {
  const bool geometry = argc == 3 && std::wstring(argv[1]) == L"--geometry";
  if (argc != 2 && !geometry) {
    std::fprintf(stderr, "usage: window_probe.exe [--geometry] TITLE\n");
    return 2;
  }
  // The probe's own scale is the monitor's, so sizes come in physical pixels.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  HWND window = FindWindowW(nullptr, argv[argc - 1]);
  if (window == nullptr || !IsWindowVisible(window)) return 1;
  if (geometry) {
    print_geometry(window);
    std::fflush(stdout);
    return 0;
  }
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
