// The WebKit web view of one window: its scripts, custom schemes, message
// channel, settings, engine events and file drops, each mapped from the
// plain values of WebViewAttributes.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/webkit/file_drop_target.h"
#include "platform/platform.h"

namespace velmora::platform::gtk {

// The site policies a web view is built with; WebKitGTK takes its autoplay
// rule only there (defined with the settings mapping).
GObjectPtr<WebKitWebsitePolicies> website_policies(const EngineOptions& options);

class GtkWebViewHost;
// The live web views of the engine, for routing custom-scheme requests.
using WebViewRegistry = std::vector<GtkWebViewHost*>;

class GtkWebViewHost final : public WebView {
 public:
  // Builds the view inside `parent`; `on_page_close` runs when the page asks
  // to close its window and the policy drops the web view.
  GtkWebViewHost(WebViewAttributes attributes, WebKitWebContext* context, GtkContainer* parent,
                 std::function<void()> on_page_close, WebViewRegistry& registry);
  ~GtkWebViewHost() override;

  const std::string& label() const override { return attributes_.label; }
  void evaluate_script(std::string_view script) override;
  std::string url() const override;

  WebKitWebView* web_view() const { return view_; }
  // Answers one request to a custom scheme from this web view's handlers.
  void answer(const std::string& scheme, WebKitURISchemeRequest* request);
  void deliver_message(JSCValue* value, WebKitScriptMessageReply* reply);
  // A new top-level document was committed.
  void document_committed();
  // The page's web process ended; the core says what follows.
  void web_process_ended(WebKitWebProcessTerminationReason reason);
  void close_by_page();

 private:
  void apply_settings();
  void apply(WebKitSettings* settings, const EngineSettingValue& value);
  void stop_pinch_zoom();
  void connect_events();

  WebViewAttributes attributes_;
  std::function<void()> on_page_close_;
  WebViewRegistry& registry_;
  WebKitWebView* view_ = nullptr;  // owned by its container
  GObjectPtr<WebKitUserContentManager> content_;
  // The address of the top-level document last committed.
  std::string committed_url_;
  // Custom-scheme requests not answered yet. A handler's responder finds
  // its request here; an unanswered one stays while the responder lives.
  std::vector<std::shared_ptr<GObjectPtr<WebKitURISchemeRequest>>> pending_;
  std::unique_ptr<FileDropTarget> file_drops_;
};

}  // namespace velmora::platform::gtk
