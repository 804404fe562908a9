/*
 * Sets the process's DPI awareness and answers DPI and frame-size questions on Windows versions
 * that differ in what they offer. Newer functions are looked up at run time, so a system without
 * them can still load the program. A window's DPI falls back to that of its monitor, and a
 * monitor's to that of the screen.
 */
#include "platform/win32/dpi.h"

#include <shellscalingapi.h>

#include "platform/win32/system_library.h"

namespace velmora::platform::win32 {
namespace {

constexpr unsigned kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// Horizontal DPI of the whole screen, or the default of 96 when no device context or no positive
// value is to be had.
unsigned screen_dpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDefaultDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

}  // namespace

void declare_dpi_awareness() {
  // Windows 10 1703 and later.
  using SetContext = BOOL WINAPI(DPI_AWARENESS_CONTEXT);
  // Having the function does not mean it knows the newest mode, so a refused value leads on to the
  // next older one, down to SetProcessDPIAware.
  if (auto* set_context =
          system_function<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return;
  }
  // Windows 8.1 and later.
  using SetAwareness = HRESULT WINAPI(PROCESS_DPI_AWARENESS);
  if (auto* set_awareness =
          system_function<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
    if (SUCCEEDED(set_awareness(PROCESS_PER_MONITOR_DPI_AWARE))) return;
  }
  SetProcessDPIAware();
}

unsigned monitor_dpi(HMONITOR monitor) {
  // Windows 8.1 and later; before, one DPI held for every monitor.
  using GetForMonitor = HRESULT WINAPI(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
  // Looked up once, on the first call; a null result is kept too.
  static auto* const kGetForMonitor =
      system_function<GetForMonitor>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  if (kGetForMonitor != nullptr && monitor != nullptr &&
      SUCCEEDED(kGetForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0) {
    return x;
  }
  return screen_dpi();
}

unsigned window_dpi(HWND window) {
  // Windows 10 1607 and later.
  using GetForWindow = UINT WINAPI(HWND);
  static auto* const kGetForWindow =
      system_function<GetForWindow>(L"user32.dll", "GetDpiForWindow");
  if (kGetForWindow != nullptr) {
    if (const UINT dpi = kGetForWindow(window); dpi > 0) return dpi;
  }
  return monitor_dpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

// An empty client rectangle is grown by the frame, so left and top come out negative and are
// negated. For example, {-8, -31, 8, 8} gives {8, 31, 8, 8}. FALSE means that no menu bar is
// counted.
FrameInsets frame_insets(DWORD style, DWORD extended_style, unsigned dpi) {
  RECT rect{0, 0, 0, 0};
  // Windows 10 1607 and later measure the frame for a given DPI.
  using AdjustForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
  static auto* const kAdjustForDpi =
      system_function<AdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
  // The older function takes no DPI, so `dpi` has no effect on that path.
  const bool adjusted = kAdjustForDpi != nullptr
                            ? kAdjustForDpi(&rect, style, FALSE, extended_style, dpi) != 0
                            : AdjustWindowRectEx(&rect, style, FALSE, extended_style) != 0;
  if (!adjusted) return {};
  return {-rect.left, -rect.top, rect.right, rect.bottom};
}

}  // namespace velmora::platform::win32
