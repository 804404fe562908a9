// The WebKit web view of one window: its scripts, custom schemes, message
// channel, settings, engine events and file drops, each mapped from the
// plain values of WebViewAttributes.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/platform.h"

namespace velmora::platform::gtk {

class GtkWindowHost;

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
  // Custom-scheme requests not answered yet. A handler's responder finds
  // its request here; one left unanswered on purpose lives as long as the
  // view.
  std::vector<std::shared_ptr<GObjectPtr<WebKitURISchemeRequest>>> pending_;
  // State of the file drag over the view, reported as the shell's own events.
  bool drag_active_ = false;
  bool drag_pending_enter_ = false;
  bool drag_dropping_ = false;
  std::pair<double, double> drag_position_{0, 0};
};

}  // namespace velmora::platform::gtk
