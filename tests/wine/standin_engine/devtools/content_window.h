// The engine's own child window in the client's host window. It shows the
// page as the browser's screencast paints it (each frame decoded with the
// Windows Imaging Component and acknowledged as it arrives) and hands the
// mouse and keyboard input it gets to the page.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace velmora::standin::devtools {

class ContentWindow {
 public:
  // Sends a DevTools command to the page's session.
  using Send = std::function<void(const std::string& method, nlohmann::json parameters)>;

  ContentWindow(HWND parent, Send send);
  ContentWindow(const ContentWindow&) = delete;
  ContentWindow& operator=(const ContentWindow&) = delete;
  ~ContentWindow();
  void place(const RECT& bounds);
  // Device pixels per CSS pixel: the window's DPI over 96.
  double scale() const;
  // A Page.screencastFrame event's parameters.
  void frame(const nlohmann::json& parameters);
  // Gives this window the keyboard, so that keys go to the page.
  void focus();
  void close();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void paint();
  void mouse(const char* type, const char* button, LPARAM lparam, int clicks, int wheel = 0);
  void key(const char* type, WPARAM wparam, const std::wstring& text = {});

  HWND window_ = nullptr;
  Send send_;
  HBITMAP picture_ = nullptr;
  SIZE picture_size_{};
  int frames_ = 0;
};

}  // namespace velmora::standin::devtools
