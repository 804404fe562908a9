// The common part of every window the backend makes: the window procedure
// finds its C++ object, which it learns at WM_NCCREATE, and hands each
// message to it.
#pragma once

#include <windows.h>

#include "support/expected.h"

namespace velmora::platform::win32 {

class BaseWindow {
 public:
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // Null before creation and once the window is destroyed.
  HWND hwnd() const { return hwnd_; }

 protected:
  BaseWindow() = default;
  // Destroys the window if it still exists; on_destroyed does not run then.
  virtual ~BaseWindow();
  // The same, for derived windows to call while they are still whole.
  void destroy_quietly();

  struct Placement {
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = CW_USEDEFAULT;
    int height = CW_USEDEFAULT;
  };
  // Creates the window; its class, one per kind of window, is registered on
  // first use.
  Status create(const wchar_t* class_name, DWORD style, DWORD extended_style, const wchar_t* title,
                const Placement& placement, HWND parent);

  // Everything not handled goes to DefWindowProcW.
  virtual LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  // The window is gone (the user closed it, or the system destroyed it).
  virtual void on_destroyed() {}

 private:
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  HWND hwnd_ = nullptr;
  bool destroying_from_destructor_ = false;
};

}  // namespace velmora::platform::win32
