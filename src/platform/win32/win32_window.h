// One top-level window made from a window's attributes: its size in
// physical pixels for the monitor's scale, its place, its size limits, its
// title and its icon.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/win32/base_window.h"
#include "platform/win32/handle.h"
#include "platform/win32/runtime_detection.h"
#include "platform/win32/webview2/engine_webview.h"

namespace velmora::platform::win32 {

class Win32Window final : public Window, private BaseWindow {
 public:
  // The window is made hidden; show() puts it on screen as the attributes
  // ask, before the web view is attached. `on_destroyed` runs once the
  // system destroyed the window (the user closed it), never when the object
  // is deleted first.
  static Expected<std::unique_ptr<Win32Window>> create(const WindowAttributes& attributes,
                                                       std::function<void()> on_destroyed);
  // Destroys the window before the icon it shows.
  ~Win32Window() override {
    content_.reset();
    destroy_quietly();
  }

  const std::string& label() const override { return label_; }
  Status set_title(std::string_view title) override;
  WebView* webview() override { return content_.get(); }

  // Hosts the engine's web view in the client area. `on_lost` runs when the
  // engine closed the web view and it cannot be made again.
  Status attach(const LoadedEngine& engine, WebViewAttributes webview,
                std::function<void(Error)> on_lost);
  void show();
  HWND handle() const { return hwnd(); }

 private:
  Win32Window(const WindowAttributes& attributes, std::function<void()> on_destroyed);
  Status make(const WindowAttributes& attributes);
  void set_icon(const RgbaImageView& image);
  void apply_size_limits(MINMAXINFO& limits) const;
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  void on_destroyed() override;

  std::string label_;
  DWORD style_ = 0;
  DWORD extended_style_ = 0;
  std::optional<double> min_width_;
  std::optional<double> min_height_;
  std::optional<double> max_width_;
  std::optional<double> max_height_;
  bool visible_ = true;
  bool focus_ = true;
  bool maximized_ = false;
  // Icons given with WM_SETICON stay the sender's to destroy, after the
  // window is gone.
  UniqueIcon icon_;
  std::function<void()> on_destroyed_;
  // The web view, gone before the window (destructor, on_destroyed) and
  // when the page closes it.
  std::unique_ptr<wv2::EngineWebView> content_;
};

}  // namespace velmora::platform::win32
