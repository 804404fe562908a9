/*
 * Builds a WebKit view from plain attribute values, places it in the window and passes page
 * messages and scheme requests to the callbacks in those attributes. The constructor sets up
 * scripts, the message channel, settings and signals before it starts the load. A custom-scheme
 * request enters through answer, is turned into plain values for its handler and waits in pending_
 * until the responder brings a response. A page that asks to close is handed to the window, which
 * destroys the view later.
 */
#include "platform/gtk/gtk_webview.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <memory>

#include "platform/gtk/gtk_window.h"

namespace velmora::platform::gtk {
namespace {

// Reads the whole body into memory; a request without one gives an empty vector. A read error ends
// the loop and returns the chunks read before it.
std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  std::uint8_t chunk[8192];
  for (;;) {
    gsize read = 0;
    if (!g_input_stream_read_all(stream, chunk, sizeof chunk, &read, nullptr, nullptr)) break;
    body.insert(body.end(), chunk, chunk + read);
    // A chunk that is not full means the end of the stream. A body of 10000 bytes takes two
    // rounds, 8192 and 1808; one of exactly 8192 needs a second round that reads 0.
    if (read < sizeof chunk) break;
  }
  // The getter hands over a reference to the stream, so it is released here.
  g_object_unref(stream);
  return body;
}

SchemeRequest to_request(WebKitURISchemeRequest* request) {
  SchemeRequest plain;
  const gchar* method = webkit_uri_scheme_request_get_http_method(request);
  plain.method = method != nullptr ? method : "GET";
  plain.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    // A header that occurs more than once gives one entry per occurrence, in order.
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      plain.headers.push_back({name, value});
    }
  }
  plain.body = read_body(request);
  return plain;
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& response) {
  // g_bytes_new copies the body, so the engine can read the stream after the response is gone.
  auto* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(answer, response.status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : response.headers) {
    // The content type is a property of its own on the WebKit response, so it is set there as well
    // as in the header list. The comparison ignores case: "content-type" matches too.
    if (g_ascii_strcasecmp(header.name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer, header.value.c_str());
    }
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

void on_script_message(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* result,
                       gpointer self) {
  // The signal's user data is the host; its destructor disconnects this handler, so the pointer is
  // valid here.
  auto* host = static_cast<GtkWebViewHost*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;  // the page layer posts texts only
  GCharPtr text(jsc_value_to_string(value));
  host->deliver_message(text.get());
}

// NewWindowPolicy::kOpenNothing: no web view is given to the request.
GtkWidget* open_nothing(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                        gpointer /*self*/) {
  return nullptr;
}

// PageClosePolicy::kDropWebView.
void drop_web_view(WebKitWebView* /*view*/, gpointer self) {
  // The view is still emitting "close" here, so the request is only passed on and nothing is
  // destroyed yet.
  static_cast<GtkWebViewHost*>(self)->close_by_page();
}

}  // namespace

GtkWebViewHost::GtkWebViewHost(WebViewAttributes attributes, WebKitWebContext* context,
                               GtkWindowHost& host)
    : attributes_(std::move(attributes)), host_(host) {
  // The content manager comes before the view because it can be given to a view only at
  // construction.
  content_ = adopt(webkit_user_content_manager_new());
  for (const auto& source : attributes_.document_start_scripts) {
    // The two null lists set no URL limits, so the script runs in the frames of any address,
    // before the page's own scripts.
    WebKitUserScript* script = webkit_user_script_new(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_.get(), script);
    webkit_user_script_unref(script);
  }
  if (attributes_.on_message) {
    // The handler name is the signal's detail: a handler "ipc" listens to
    // "script-message-received::ipc". Connecting before registering leaves no moment in which a
    // message could arrive unheard.
    const std::string signal = "script-message-received::" + attributes_.message_handler;
    g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler(
        content_.get(), attributes_.message_handler.c_str());
  }
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content_.get(), nullptr));
  apply_settings();
  connect_events();
  if (attributes_.drag_drop_enabled) take_over_file_drops();
  // The container takes over the new widget's floating reference, which is why view_ is a plain
  // pointer.
  gtk_container_add(GTK_CONTAINER(host_.gtk_window()), GTK_WIDGET(view_));
  // Loading comes last, so the first document already meets the scripts, settings and handlers set
  // above.
  webkit_web_view_load_uri(view_, attributes_.url.c_str());
}

GtkWebViewHost::~GtkWebViewHost() {
  if (view_ != nullptr) {
    // Handlers go first, so that nothing emitted while the widget is destroyed calls back into
    // this half-destroyed host.
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(view_));
  }
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    if (attributes_.on_message) {
      webkit_user_content_manager_unregister_script_message_handler(
          content_.get(), attributes_.message_handler.c_str());
    }
  }
}

void GtkWebViewHost::connect_events() {
  // Unhandled, "create" and "close" keep the engine's own behaviour.
  if (attributes_.new_window == NewWindowPolicy::kOpenNothing) {
    g_signal_connect(view_, "create", G_CALLBACK(open_nothing), this);
  }
  if (attributes_.page_close == PageClosePolicy::kDropWebView) {
    g_signal_connect(view_, "close", G_CALLBACK(drop_web_view), this);
  }
}

void GtkWebViewHost::close_by_page() { host_.drop_webview_soon(); }

void GtkWebViewHost::deliver_message(const char* text) {
  // Called only through the signal that the constructor connects when on_message is set, so the
  // callback needs no check. The address is that of the view's page at delivery.
  attributes_.on_message(PostedMessage{text, url()});
}

void GtkWebViewHost::evaluate_script(std::string_view script) {
  // The length is passed along, so the view needs no terminating null. Without a callback, the
  // script's result and errors are not reported.
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string GtkWebViewHost::url() const {
  const gchar* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void GtkWebViewHost::answer(const std::string& scheme, WebKitURISchemeRequest* request) {
  auto handler = std::find_if(attributes_.schemes.begin(), attributes_.schemes.end(),
                              [&](const CustomScheme& s) { return s.name == scheme; });
  if (handler == attributes_.schemes.end()) {
    // An unknown scheme is answered with an error at once, so the page's load fails instead of
    // waiting.
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no handler for %s",
                                scheme.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Held until it is answered; one that never is lives as long as the view.
  auto held = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
      static_cast<WebKitURISchemeRequest*>(g_object_ref(request)));
  // Stored before the handler runs, because a handler may respond before it returns; stored
  // afterwards, an answered request would stay in the list.
  pending_.push_back(held);
  // The responder holds only a weak pointer to the request and checks it before it touches this,
  // so a response that comes after the view is gone does nothing.
  handler->handler(to_request(request),
                   [this, weak = std::weak_ptr(held)](SchemeResponse response) {
                     // Expired once answered, or once the view and its
                     // pending requests are gone.
                     auto pending = weak.lock();
                     if (!pending) return;
                     finish(pending->get(), response);
                     std::erase(pending_, pending);
                   });
}

}  // namespace velmora::platform::gtk
