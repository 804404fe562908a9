// One top-level GTK window with its WebKit web view filling the client area.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/platform.h"

namespace velmora::platform::gtk {

class GtkWebViewHost;

class GtkWindowHost final : public Window {
 public:
  // `on_destroyed` runs once the window is gone, closed by the user.
  GtkWindowHost(const WindowAttributes& attributes, std::function<void()> on_destroyed);
  ~GtkWindowHost() override;

  const std::string& label() const override { return label_; }
  Status set_title(std::string_view title) override;
  WebView* webview() override;

  GtkWindow* gtk_window() const { return window_; }
  void attach(std::unique_ptr<GtkWebViewHost> webview);
  void drop_webview();       // the page closed its web view
  void drop_webview_soon();  // the same, once the current signal emission is over
  GtkWebViewHost* webview_host() const { return webview_.get(); }

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);

  std::string label_;
  GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  std::unique_ptr<GtkWebViewHost> webview_;
  std::function<void()> on_destroyed_;
  guint drop_source_ = 0;  // pending drop_webview_soon, removed with the window
};

class GtkWebViewHost final : public WebView {
 public:
  GtkWebViewHost(WebViewAttributes attributes, WebKitWebContext* context, GtkWindowHost& host);
  ~GtkWebViewHost() override;

  const std::string& label() const override { return attributes_.label; }
  void evaluate_script(std::string_view script) override;
  std::string url() const override;

  WebKitWebView* web_view() const { return view_; }
  // Answers one request to a custom scheme from this web view's handlers.
  void answer(const std::string& scheme, WebKitURISchemeRequest* request);
  void deliver_message(const char* text);
  void close_by_page();

 private:
  void apply_settings();
  void connect_events();
  void take_over_file_drops();
  void report(const DragEvent& event);
  friend struct DropHandlers;

  WebViewAttributes attributes_;
  GtkWindowHost& host_;
  WebKitWebView* view_ = nullptr;  // owned by its container
  GObjectPtr<WebKitUserContentManager> content_;
  // Requests left unanswered on purpose; they live as long as the view.
  std::vector<GObjectPtr<WebKitURISchemeRequest>> unanswered_;
  // State of the file drag over the view, reported as the shell's own events.
  bool drag_active_ = false;
  bool drag_pending_enter_ = false;
  bool drag_dropping_ = false;
  std::pair<double, double> drag_position_{0, 0};
};

}  // namespace velmora::platform::gtk
