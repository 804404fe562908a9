#include "platform/win32/win32_window.h"

#include "platform/win32/dpi.h"
#include "platform/win32/icon_bitmaps.h"
#include "platform/win32/text.h"
#include "platform/win32/window_geometry.h"

namespace velmora::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"VelmoraWindow";
// Posted when the page asked to close: the web view goes once the engine's
// handler has returned.
constexpr UINT kDropContent = WM_APP + 20;

DWORD window_style(const WindowAttributes& attributes) {
  DWORD style = attributes.decorations ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP;
  if (attributes.resizable) style |= WS_THICKFRAME;
  if (attributes.resizable && attributes.maximizable) style |= WS_MAXIMIZEBOX;
  if (attributes.minimizable) style |= WS_MINIMIZEBOX;
  return style;
}

DWORD extended_window_style(const WindowAttributes& attributes) {
  DWORD style = 0;
  if (attributes.always_on_top) style |= WS_EX_TOPMOST;
  // Tool windows get no taskbar button.
  if (attributes.skip_taskbar) style |= WS_EX_TOOLWINDOW;
  if (!attributes.focusable) style |= WS_EX_NOACTIVATE;
  return style;
}

PixelRect to_pixel_rect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// New windows open on the primary monitor, which is where the system puts
// the windows of a program started from the shell.
struct TargetMonitor {
  PixelRect work_area;
  unsigned dpi = USER_DEFAULT_SCREEN_DPI;
};

TargetMonitor primary_monitor() {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return {to_pixel_rect(work), monitor_dpi(nullptr)};
  }
  return {to_pixel_rect(info.rcWork), monitor_dpi(monitor)};
}

void protect_content(HWND window) {
  // WDA_EXCLUDEFROMCAPTURE exists from Windows 10 2004; before, the window
  // shows black in captures instead.
  constexpr DWORD kExcludeFromCapture = 0x11;
  if (!SetWindowDisplayAffinity(window, kExcludeFromCapture)) {
    SetWindowDisplayAffinity(window, WDA_MONITOR);
  }
}

}  // namespace

Win32Window::Win32Window(const WindowAttributes& attributes, std::function<void()> on_destroyed)
    : label_(attributes.label),
      style_(window_style(attributes)),
      extended_style_(extended_window_style(attributes)),
      min_width_(attributes.min_width),
      min_height_(attributes.min_height),
      max_width_(attributes.max_width),
      max_height_(attributes.max_height),
      visible_(attributes.visible),
      focus_(attributes.focus),
      maximized_(attributes.maximized),
      on_destroyed_(std::move(on_destroyed)) {}

Expected<std::unique_ptr<Win32Window>> Win32Window::create(const WindowAttributes& attributes,
                                                           std::function<void()> on_destroyed) {
  std::unique_ptr<Win32Window> window(new Win32Window(attributes, std::move(on_destroyed)));
  if (auto made = window->make(attributes); !made) {
    return make_error("window \"" + attributes.label + "\": " + made.error().message);
  }
  return window;
}

Status Win32Window::make(const WindowAttributes& attributes) {
  const TargetMonitor monitor = primary_monitor();
  const double scale = scale_for_dpi(monitor.dpi);
  const PixelSize client{to_physical(attributes.width, scale),
                         to_physical(attributes.height, scale)};
  const PixelSize outer = outer_size(client, frame_insets(style_, extended_style_, monitor.dpi));
  Placement placement{CW_USEDEFAULT, CW_USEDEFAULT, outer.width, outer.height};
  if (attributes.x && attributes.y) {
    placement.x = to_physical(*attributes.x, scale);
    placement.y = to_physical(*attributes.y, scale);
  } else if (attributes.center) {
    const PixelRect centred = centred_in(monitor.work_area, outer);
    placement.x = centred.left;
    placement.y = centred.top;
  }
  const std::wstring title = to_wide(attributes.title);
  if (auto created = BaseWindow::create(kWindowClass, style_, extended_style_, title.c_str(),
                                        placement, nullptr);
      !created) {
    return created;
  }
  if (attributes.icon) set_icon(*attributes.icon);
  if (!attributes.closable) {
    EnableMenuItem(GetSystemMenu(hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (attributes.content_protected) protect_content(hwnd());
  // Not mapped yet: fullscreen, transparent, shadow, always_on_bottom and
  // visible_on_all_workspaces (Windows has no workspaces of that kind).
  return {};
}

void Win32Window::set_icon(const RgbaImageView& image) {
  auto bitmaps = icon_bitmaps(image);
  if (!bitmaps) return;
  icon_.reset(CreateIcon(GetModuleHandleW(nullptr), static_cast<int>(image.width),
                         static_cast<int>(image.height), 1, 32, bitmaps->mask.data(),
                         bitmaps->color.data()));
  if (!icon_) return;
  // One image for both: the system scales it for the title bar, the
  // taskbar and Alt+Tab.
  SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_.get()));
  SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.get()));
}

Status Win32Window::set_title(std::string_view title) {
  if (hwnd() == nullptr) return make_error("the window \"" + label_ + "\" no longer exists");
  if (!SetWindowTextW(hwnd(), to_wide(title).c_str())) {
    return make_error("cannot set the title of the window \"" + label_ +
                      "\": " + system_error_text(GetLastError()));
  }
  return {};
}

Status Win32Window::attach(const LoadedEngine& engine, WebViewAttributes webview,
                           std::function<void(Error)> on_lost) {
  auto content = wv2::EngineWebView::create(
      engine, hwnd(), std::move(webview),
      [window = hwnd()] { PostMessageW(window, kDropContent, 0, 0); }, std::move(on_lost));
  if (!content) return Unexpected(content.error());
  content_ = *std::move(content);
  // Activated while the engine was starting: the page gets the keys now.
  if (GetActiveWindow() == hwnd()) content_->focus();
  return {};
}

void Win32Window::show() {
  if (!visible_ || hwnd() == nullptr) return;
  ShowWindow(hwnd(), maximized_ ? SW_SHOWMAXIMIZED : focus_ ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd());
}

void Win32Window::apply_size_limits(MINMAXINFO& limits) const {
  // The limits are client sizes in logical pixels; the system wants outer
  // sizes at the window's present DPI.
  const unsigned dpi = window_dpi(hwnd());
  const double scale = scale_for_dpi(dpi);
  const FrameInsets frame = frame_insets(style_, extended_style_, dpi);
  const int frame_x = frame.left + frame.right;
  const int frame_y = frame.top + frame.bottom;
  if (min_width_) limits.ptMinTrackSize.x = outer_extent(*min_width_, scale, frame_x);
  if (min_height_) limits.ptMinTrackSize.y = outer_extent(*min_height_, scale, frame_y);
  if (max_width_) limits.ptMaxTrackSize.x = outer_extent(*max_width_, scale, frame_x);
  if (max_height_) limits.ptMaxTrackSize.y = outer_extent(*max_height_, scale, frame_y);
}

LRESULT Win32Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (!content_) return 0;
      if (wparam == SIZE_MINIMIZED) {
        // The client area is empty now; the web view keeps its bounds.
        content_->minimise();
      } else {
        RECT client{};
        GetClientRect(hwnd(), &client);
        content_->restore(client);
      }
      return 0;
    case WM_ACTIVATE: {
      // Alt+Tab, the taskbar, the end of a dialog: typing goes to the page
      // without a click.
      const LRESULT result = BaseWindow::handle_message(message, wparam, lparam);
      if (content_ && LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0) content_->focus();
      return result;
    }
    case WM_SETFOCUS:
      if (content_) content_->focus();
      return 0;
    case WM_MOVE:
      if (content_) content_->notify_moved();
      return 0;
    case kDropContent:
      content_.reset();
      return 0;
    case WM_GETMINMAXINFO:
      apply_size_limits(*reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: take the size and place the
      // system suggests, which keep the logical size.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      if (content_) content_->notify_moved();
      return 0;
    }
    default:
      return BaseWindow::handle_message(message, wparam, lparam);
  }
}

void Win32Window::on_destroyed() {
  content_.reset();
  if (on_destroyed_) on_destroyed_();
}

}  // namespace velmora::platform::win32
