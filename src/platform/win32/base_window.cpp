/*
 * Ties a Win32 window to a C++ object for as long as the window exists. Creation passes the
 * object's pointer through the system to the window procedure, which stores it in the window's
 * user data and from then on sends messages to the virtual handler. The last message,
 * WM_NCDESTROY, cuts the tie from both sides, and on_destroyed follows unless the object itself
 * began the destruction.
 */
#include "platform/win32/base_window.h"

#include "platform/win32/text.h"

namespace velmora::platform::win32 {
namespace {

Status register_class(const wchar_t* class_name, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = class_name;
  // A second window of the same kind finds its class already registered, which counts as success.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return make_error("cannot register the window class: " + system_error_text(GetLastError()));
  }
  return {};
}

}  // namespace

BaseWindow::~BaseWindow() { destroy_quietly(); }

void BaseWindow::destroy_quietly() {
  if (hwnd_ == nullptr) return;
  // Must be set first: DestroyWindow sends WM_NCDESTROY before it returns, and the window
  // procedure reads the flag there. That message also clears hwnd_, so a later call, such as the
  // base destructor's, does nothing.
  destroying_from_destructor_ = true;
  DestroyWindow(hwnd_);
}

Status BaseWindow::create(const wchar_t* class_name, DWORD style, DWORD extended_style,
                          const wchar_t* title, const Placement& placement, HWND parent) {
  if (auto registered = register_class(class_name, window_procedure); !registered) {
    return registered;
  }
  // `this` travels in the creation parameters and is picked up at
  // WM_NCCREATE, the first message that carries them.
  HWND created = CreateWindowExW(extended_style, class_name, title, style, placement.x, placement.y,
                                 placement.width, placement.height, parent, nullptr,
                                 GetModuleHandleW(nullptr), this);
  if (created == nullptr) {
    return make_error("cannot create the window: " + system_error_text(GetLastError()));
  }
  return {};
}

LRESULT BaseWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

LRESULT CALLBACK BaseWindow::window_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<BaseWindow*>(create->lpCreateParams);
    // Set before CreateWindowExW returns, so handlers of creation messages can already use hwnd_.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<BaseWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO comes first) have no
  // object yet.
  if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    // Uses the parameter because hwnd_ is already null. The result is kept in a local so that the
    // object is not touched after on_destroyed.
    const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
    if (!self->destroying_from_destructor_) self->on_destroyed();
    return result;
  }
  return self->handle_message(message, wparam, lparam);
}

}  // namespace velmora::platform::win32
