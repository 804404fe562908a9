// One top-level GTK window; the engine's web view (web_engine.h) fills the
// client area.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace velmora::platform::gtk {

class GtkWindowHost final : public Window {
 public:
  // `on_destroyed` runs once the window is gone, closed by the user.
  GtkWindowHost(const WindowAttributes& attributes, std::function<void()> on_destroyed);
  ~GtkWindowHost() override;

  const std::string& label() const override { return label_; }
  Status set_title(std::string_view title) override;
  WebView* webview() override;

  GtkWindow* gtk_window() const { return window_; }
  void attach(std::unique_ptr<WebView> webview);
  void drop_webview();       // the page closed its web view
  void drop_webview_soon();  // the same, once the current signal emission is over

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);

  std::string label_;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  std::unique_ptr<WebView> webview_;
  std::function<void()> on_destroyed_;
  guint drop_source_ = 0;  // pending drop_webview_soon, removed with the window
};

}  // namespace velmora::platform::gtk
