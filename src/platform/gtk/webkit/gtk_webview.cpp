#include "platform/gtk/webkit/gtk_webview.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velmora::platform::gtk {
namespace {

std::vector<std::uint8_t> read_body(WebKitURISchemeRequest* request, std::size_t max_bytes) {
  std::vector<std::uint8_t> body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return body;
  std::uint8_t chunk[8192];
  while (body.size() < max_bytes) {
    gsize read = 0;
    const gsize wanted = std::min(sizeof chunk, max_bytes - body.size());
    if (!g_input_stream_read_all(stream, chunk, wanted, &read, nullptr, nullptr)) break;
    body.insert(body.end(), chunk, chunk + read);
    if (read < wanted) break;
  }
  g_object_unref(stream);
  return body;
}

// The body is left to the handler, which reads it only if it wants it. The
// engine does not tell its size without reading it (the request carries no
// Content-Length, and its body stream cannot seek), so `body_size` stays
// unset. Reading a body that is a Blob's stalls the engine's main thread
// for good: the core reads only requests with the right invoke key, whose
// one sender, the shell's own script world, copies every body into a text
// or bytes first.
SchemeRequest to_request(const std::shared_ptr<GObjectPtr<WebKitURISchemeRequest>>& held) {
  WebKitURISchemeRequest* request = held->get();
  SchemeRequest plain;
  const gchar* method = webkit_uri_scheme_request_get_http_method(request);
  plain.method = method != nullptr ? method : "GET";
  plain.uri = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      plain.headers.push_back({name, value});
    }
  }
  plain.read_body = [held](std::size_t max_bytes) { return read_body(held->get(), max_bytes); };
  return plain;
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& response) {
  auto* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(answer, response.status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : response.headers) {
    if (g_ascii_strcasecmp(header.name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer, header.value.c_str());
    }
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

gboolean on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<GtkWebViewHost*>(self)->deliver_message(value, reply);
  return TRUE;  // every message is answered, or released unanswered
}

void on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWebViewHost*>(self)->document_committed();
}

// A posted message's reply object (a boxed value, not a GObject) and the
// script context its answer values are made in.
struct HeldReply {
  HeldReply(WebKitScriptMessageReply* posted, JSCContext* posted_in)
      : reply(webkit_script_message_reply_ref(posted)),
        context(static_cast<JSCContext*>(g_object_ref(posted_in))) {}
  ~HeldReply() { webkit_script_message_reply_unref(reply); }
  HeldReply(const HeldReply&) = delete;
  HeldReply& operator=(const HeldReply&) = delete;
  WebKitScriptMessageReply* reply;
  GObjectPtr<JSCContext> context;
};

void on_web_process_terminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
  static_cast<GtkWebViewHost*>(self)->web_process_ended(reason);
}

// NewWindowPolicy::kOpenNothing: no web view is given to the request.
GtkWidget* open_nothing(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                        gpointer /*self*/) {
  return nullptr;
}

// PageClosePolicy::kDropWebView.
void drop_web_view(WebKitWebView* /*view*/, gpointer self) {
  static_cast<GtkWebViewHost*>(self)->close_by_page();
}

}  // namespace

GtkWebViewHost::GtkWebViewHost(WebViewAttributes attributes, WebKitWebContext* context,
                               GtkContainer* parent, std::function<void()> on_page_close,
                               WebViewRegistry& registry)
    : attributes_(std::move(attributes)),
      on_page_close_(std::move(on_page_close)),
      registry_(registry) {
  content_ = adopt(webkit_user_content_manager_new());
  const char* world = attributes_.script_world.empty() ? nullptr : attributes_.script_world.c_str();
  if (world != nullptr) {
    for (const auto& source : attributes_.world_scripts) {
      WebKitUserScript* script = webkit_user_script_new_for_world(
          source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
      webkit_user_content_manager_add_script(content_.get(), script);
      webkit_user_script_unref(script);
    }
  }
  for (const auto& source : attributes_.document_start_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_.get(), script);
    webkit_user_script_unref(script);
  }
  if (attributes_.on_message) {
    // The reply-capable handler: each answer goes back to the document
    // that posted.
    const std::string signal = "script-message-with-reply-received::" + attributes_.message_handler;
    g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_.get(), attributes_.message_handler.c_str(), world);
  }
  const auto policies = website_policies(attributes_.engine);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content_.get(), "website-policies",
                                       policies.get(), nullptr));
  registry_.push_back(this);
  apply_settings();
  connect_events();
  if (attributes_.drag_drop_enabled) {
    file_drops_ = std::make_unique<FileDropTarget>(GTK_WIDGET(view_), attributes_.on_drag);
  }
  gtk_container_add(parent, GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, attributes_.url.c_str());
}

GtkWebViewHost::~GtkWebViewHost() {
  std::erase(registry_, this);
  file_drops_.reset();
  if (view_ != nullptr) {
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(view_));
  }
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_.get(), this);
    if (attributes_.on_message) {
      if (attributes_.script_world.empty()) {
        webkit_user_content_manager_unregister_script_message_handler(
            content_.get(), attributes_.message_handler.c_str());
      } else {
        webkit_user_content_manager_unregister_script_message_handler_in_world(
            content_.get(), attributes_.message_handler.c_str(), attributes_.script_world.c_str());
      }
    }
  }
}

void GtkWebViewHost::connect_events() {
  // Unhandled, "create" and "close" keep the engine's own behaviour.
  if (attributes_.new_window == NewWindowPolicy::kOpenNothing) {
    g_signal_connect(view_, "create", G_CALLBACK(open_nothing), this);
  }
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  if (attributes_.on_process_failed) {
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  }
  if (attributes_.page_close == PageClosePolicy::kDropWebView) {
    g_signal_connect(view_, "close", G_CALLBACK(drop_web_view), this);
  }
}

void GtkWebViewHost::close_by_page() {
  if (on_page_close_) on_page_close_();
}

void GtkWebViewHost::web_process_ended(WebKitWebProcessTerminationReason reason) {
  // WebKit has no browser process of its own to lose: the page's process
  // is the one that ends, crashed or over its memory limit.
  const EngineProcessFailure failure = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API
                                           ? EngineProcessFailure::kOther
                                           : EngineProcessFailure::kPageExited;
  const ProcessFailureAnswer answer =
      attributes_.on_process_failed(failure, static_cast<std::int32_t>(reason));
  if (!answer.line.empty()) {
    std::fprintf(stderr, "%s\n", answer.line.c_str());
    std::fflush(stderr);
  }
  switch (answer.action) {
    case ProcessFailureAction::kReload:
    case ProcessFailureAction::kMakeWebViewAgain:
      // The view stays; a reload starts a new web process for it.
      webkit_web_view_reload(view_);
      break;
    case ProcessFailureAction::kNothing:
      break;
  }
}

void GtkWebViewHost::document_committed() {
  const gchar* uri = webkit_web_view_get_uri(view_);
  committed_url_ = uri != nullptr ? uri : "";
  if (attributes_.on_document_change) attributes_.on_document_change();
}

void GtkWebViewHost::deliver_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  // The shell's world posts {text, topLevel, length}. WebKitGTK names
  // neither the posting frame nor its address, but no page script runs in
  // that world, so `topLevel` is the shell's own finding; a frame's message
  // has no source address. `length` counts the text's UTF-16 units, each of
  // which takes at least one byte: a text longer than the limit is not
  // copied out of the engine.
  PostedMessage message;
  if (jsc_value_is_object(value)) {
    GObjectPtr<JSCValue> text = adopt(jsc_value_object_get_property(value, "text"));
    GObjectPtr<JSCValue> top = adopt(jsc_value_object_get_property(value, "topLevel"));
    GObjectPtr<JSCValue> length = adopt(jsc_value_object_get_property(value, "length"));
    const double units = jsc_value_is_number(length.get()) ? jsc_value_to_double(length.get()) : -1;
    if (!(units >= 0 && units <= static_cast<double>(attributes_.max_message_bytes))) {
      message.too_large = jsc_value_is_string(text.get());
    } else if (jsc_value_is_string(text.get())) {
      // As bytes: the text may hold NUL characters.
      GBytes* bytes = jsc_value_to_string_as_bytes(text.get());
      gsize size = 0;
      const auto* chars = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      if (chars != nullptr) message.text.assign(chars, size);
      g_bytes_unref(bytes);
    }
    if (jsc_value_is_boolean(top.get())) {
      message.frame =
          jsc_value_to_boolean(top.get()) ? PostingFrame::kTopLevel : PostingFrame::kSubframe;
    }
  }
  if (message.frame == PostingFrame::kTopLevel) message.source_url = committed_url_;

  auto held = std::make_shared<HeldReply>(reply, jsc_value_get_context(value));
  message.respond = [held, answered = std::make_shared<bool>(false)](const MessageAnswer& answer) {
    if (*answered) return;
    *answered = true;
    if (answer.kind == MessageAnswer::Kind::kConsoleError) {
      webkit_script_message_reply_return_error_message(held->reply, answer.text.c_str());
      return;
    }
    GObjectPtr<JSCValue> text =
        adopt(jsc_value_new_string(held->context.get(), answer.text.c_str()));
    webkit_script_message_reply_return_value(held->reply, text.get());
  };
  attributes_.on_message(std::move(message));
}

void GtkWebViewHost::evaluate_script(std::string_view script) {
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
    GError* error =
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no handler for %s", scheme.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // Held while its responder lives; the responder's last copy releases an
  // unanswered request, and the view's end releases every one.
  auto held = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
      static_cast<WebKitURISchemeRequest*>(g_object_ref(request)));
  pending_.push_back(held);
  auto release = std::shared_ptr<void>(nullptr, [this, weak = std::weak_ptr(held)](void*) {
    // Expired once the view and its pending requests are gone; no longer
    // pending once answered (this function's own `held` outlives an answer
    // given while the handler runs).
    auto pending = weak.lock();
    if (pending && std::ranges::find(pending_, pending) != pending_.end()) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request released");
      webkit_uri_scheme_request_finish_error(pending->get(), error);
      g_error_free(error);
      std::erase(pending_, pending);
    }
  });
  handler->handler(to_request(held),
                   [this, weak = std::weak_ptr(held), release](const SchemeResponse& response) {
                     auto pending = weak.lock();
                     if (!pending) return;
                     finish(pending->get(), response);
                     std::erase(pending_, pending);
                   });
}

}  // namespace velmora::platform::gtk
