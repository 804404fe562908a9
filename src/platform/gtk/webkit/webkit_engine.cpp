// The engine module's entry: the one web context of the process, the web
// views built on it, and the routing of custom-scheme requests to them.
#include <filesystem>
#include <memory>

#include "platform/gtk/web_engine.h"
#include "platform/gtk/webkit/gtk_webview.h"
#include "platform/gtk/webkit/web_context.h"

namespace velmora::platform::gtk {
namespace {

// The engine starts these helper programs for every page and for the
// network; without them it shows nothing. Their folder is the one the
// engine package installs them to, found when the program was built.
constexpr const char* kHelperPrograms[] = {"WebKitWebProcess", "WebKitNetworkProcess"};

class WebKitEngine final : public WebEngine {
 public:
  bool helpers_present() const override {
    for (const char* program : kHelperPrograms) {
      const auto path = std::filesystem::path(VELMORA_WEBKIT_HELPERS_DIR) / program;
      if (!g_file_test(path.c_str(), G_FILE_TEST_IS_EXECUTABLE)) return false;
    }
    return true;
  }

  std::unique_ptr<WebView> create_web_view(WebViewAttributes attributes, GtkContainer* parent,
                                           std::function<void()> on_page_close) override {
    // The first web view's engine options and custom schemes make the
    // context; later web views share it.
    if (!context_) {
      context_ = std::make_unique<WebContext>(
          attributes.engine, attributes.schemes,
          [this](const std::string& scheme, WebKitURISchemeRequest* r) { route(scheme, r); });
    }
    return std::make_unique<GtkWebViewHost>(std::move(attributes), context_->get(), parent,
                                            std::move(on_page_close), views_);
  }

 private:
  void route(const std::string& scheme, WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    for (GtkWebViewHost* host : views_) {
      if (host->web_view() == view) {
        host->answer(scheme, request);
        return;
      }
    }
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the web view is gone");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  WebViewRegistry views_;
  std::unique_ptr<WebContext> context_;
};

}  // namespace
}  // namespace velmora::platform::gtk

extern "C" __attribute__((visibility("default"))) velmora::platform::gtk::WebEngine*
velmora_make_web_engine() {
  return new velmora::platform::gtk::WebKitEngine();
}
