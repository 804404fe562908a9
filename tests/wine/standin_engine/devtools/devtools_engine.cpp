/*
 * Implements WebView2's COM interfaces on top of a browser driven through the DevTools protocol.
 * Client calls become protocol commands on one process-wide connection, and protocol events come
 * back through WebView::event, which turns them into calls on the handlers the client registered.
 * start_environment connects and installs the connection's callbacks; the environment then creates
 * a page target, attaches a session, prepares it and hands out a controller. The connection's
 * callbacks find the current web view in one static slot, so that slot has to be filled before a
 * page's first commands are sent and emptied when the page is closed or the browser goes away.
 */
#include "devtools_engine.h"

#include <objidl.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../standin_common.h"
#include "cdp_client.h"
#include "content_window.h"
#include "platform/win32/text.h"
#include "platform/win32/webview2/com.h"

namespace velmora::standin::devtools {
namespace {

// ---- the log, the same file the stand-in writes ------------------------------

void log(json entry) { write_log(std::move(entry), LogMode::devtools); }

// A call the browser has nothing for: logged, and answered as the engine
// would accept it, with nothing done.
void no_equivalent(const char* call, json value = nullptr) {
  // The false mark tells these calls apart in the log from calls that were passed on to the
  // browser. The calling method still chooses its own HRESULT.
  log({{"call", call}, {"value", std::move(value)}, {"equivalent", false}});
}

using platform::win32::to_utf8;
using platform::win32::to_wide;

// The browser connection for the life of the process.
CdpClient& browser() {
  // Allocated on first use and never deleted, so no destructor runs at process exit while a
  // callback or a COM object could still use the connection.
  static auto* client = new CdpClient();
  return *client;
}

// ---- the web-message API, stood in for by a page binding -------------------

// Taken and removed by the first script of every document, so that pages
// reach it only through chrome.webview.postMessage, whose message travels as
// JSON, as the engine's does: made by the serializer as it was before any
// page script ran, so that no page's replacement sees the message.
constexpr char kBinding[] = "__velmoraEngineMessage";
// The binding and JSON.stringify are taken into local variables before the binding is deleted,
// since postMessage needs both later. Where the binding is not a function, as on a second run in
// the same document, the script leaves without touching window.chrome. The message "hi" travels as
// the four characters "hi" with its quotes, and an object as its JSON text.
const char* const kWebMessageStandIn = R"((function () {
  var send = window.__velmoraEngineMessage;
  var stringify = JSON.stringify;
  delete window.__velmoraEngineMessage;
  if (typeof send !== 'function') return;
  var webview = { postMessage: function (message) { send(stringify(message)); } };
  if (!window.chrome) window.chrome = {};
  window.chrome.webview = webview;
})();)";

// ---- web resources ------------------------------------------------------------

// A request as Fetch.requestPaused describes it.
class Request final
    : public ComObject<ICoreWebView2WebResourceRequest_Stub<ICoreWebView2WebResourceRequest>> {
 public:
  // The protocol reports the fragment apart from the address, so the two are joined: "/page" and
  // "#top" give "/page#top". Missing fields fall back to empty text, GET, no headers and no body.
  explicit Request(const json& request) {
    uri_ = request.value("url", "") + request.value("urlFragment", "");
    method_ = request.value("method", "GET");
    const json headers = request.value("headers", json::object());
    for (const auto& [name, value] : headers.items()) {
      // A header value that is not a string is kept as its JSON text, so the number 5 becomes "5".
      headers_.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    }
    // Kept apart from the bytes, so that a request that reports a body without giving its data
    // yields an empty stream and not a null one.
    has_body_ = request.value("hasPostData", false);
    if (request.contains("postDataEntries")) {
      // The entries are base64 pieces of one body, decoded and joined in the order given. The
      // plain postData text is the fallback where there are no entries.
      for (const json& entry : request["postDataEntries"]) {
        body_ += from_base64(entry.value("bytes", ""));
      }
    } else {
      body_ = request.value("postData", "");
    }
  }
  // By WebView2's convention the caller frees a returned string with CoTaskMemFree, so it gets a
  // copy and never a pointer into uri_. The other string getters in these classes do the same.
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_copy(to_wide(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = co_task_copy(to_wide(method_));
    return S_OK;
  }
  // No body is a success with a null stream. SHCreateMemStream copies the bytes, so the stream may
  // outlive this request, and a second call gives a new stream that starts at the beginning.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    *content = has_body_ ? SHCreateMemStream(reinterpret_cast<const BYTE*>(body_.data()),
                                             static_cast<UINT>(body_.size()))
                         : nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    return give(make<RequestHeaders>(headers_), headers);
  }
  json describe() const { return {{"method", method_}, {"uri", uri_}}; }

 private:
  std::string uri_;
  std::string method_;
  HeaderList headers_;
  bool has_body_ = false;
  std::string body_;
};

// One paused request: the handler's response is the fulfilment; with none,
// the request goes on to the network; deferred and never completed, it
// stays paused.
class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs_Stub<
                               ICoreWebView2WebResourceRequestedEventArgs>> {
 public:
  // The request id names the pause to the browser and belongs to the session that reported it, so
  // both are kept for the answer in finish().
  ResourceArgs(const json& paused, std::string session)
      : request_(make<Request>(paused.value("request", json::object()))),
        id_(paused.value("requestId", "")),
        session_(std::move(session)) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    return give(request_, request);
  }
  // The reference is held because a deferred request is answered after the handler has returned. A
  // null response leaves response_ empty, and finish() then lets the request continue.
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = ComPtr<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    // Tells request_paused not to finish the request when the handler returns. The mark stays set,
    // so a deferral completed while the handler is still running does not lead to a second answer.
    deferred_ = true;
    // The deferral's callback owns a reference, which keeps the request id, the session and the
    // response alive after request_paused has dropped its own.
    ComPtr<ResourceArgs> self(this);
    return give(make<Deferral>([self] { self->finish(); }), deferral);
  }
  // The paused event's resource type is not carried over, so a handler sees ALL for an image and a
  // document alike.
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
    return S_OK;
  }
  bool deferred() const { return deferred_; }
  // Answers the paused request and logs which way it went. It runs either from request_paused or
  // from the deferral, and has to run once for a request, because the browser's request id is
  // spent by the answer.
  void finish() {
    json entry = request_->describe();
    entry["event"] = "request-paused";
    if (response_) {
      // The cast needs a response made by Environment::CreateWebResourceResponse, whose concrete
      // class is Response. It gives direct access to the status, headers and body without the COM
      // getters.
      const auto* given = static_cast<const Response*>(response_.get());
      entry["status"] = given->status();
      json headers = json::array();
      // Each pair becomes an entry of its own in the array, so two headers with the same name both
      // reach the browser.
      for (const auto& [name, value] : given->headers()) {
        headers.push_back({{"name", name}, {"value", value}});
      }
      // The protocol carries JSON text, so the body goes as base64, which keeps binary content
      // intact.
      json parameters{{"requestId", id_},
                      {"responseCode", given->status()},
                      {"responseHeaders", headers},
                      {"body", base64(given->body())}};
      // An empty reason is left out, so that the browser uses its own phrase for the status code.
      if (!given->reason().empty()) parameters["responsePhrase"] = given->reason();
      browser().send("Fetch.fulfillRequest", parameters, session_);
    } else {
      // In the log, a null status marks a request that was let through to the network.
      entry["status"] = nullptr;
      browser().send("Fetch.continueRequest", {{"requestId", id_}}, session_);
    }
    log(entry);
  }

 private:
  ComPtr<Request> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  std::string id_;
  std::string session_;
  bool deferred_ = false;
};

// ---- messages, new windows, loading --------------------------------------------

class MessageArgs final
    : public ComObject<
          ICoreWebView2WebMessageReceivedEventArgs_Stub<ICoreWebView2WebMessageReceivedEventArgs>> {
 public:
  MessageArgs(std::string source, std::string as_json)
      : source_(std::move(source)), as_json_(std::move(as_json)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = co_task_copy(to_wide(source_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    *value = co_task_copy(to_wide(as_json_));
    return S_OK;
  }
  // Only a message that was a string has a string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    // Parsing with exceptions off turns malformed text into a discarded value, which is not a
    // string and so takes the failure path too. The payload "hi" with its quotes gives hi without
    // them; {"a":1} gives E_INVALIDARG and a null pointer.
    const json message = json::parse(as_json_, nullptr, false);
    if (!message.is_string()) {
      *value = nullptr;
      return E_INVALIDARG;
    }
    *value = co_task_copy(to_wide(message.get<std::string>()));
    return S_OK;
  }

 private:
  std::string source_;
  std::string as_json_;
};

// Carries the new window's address to the handler and the handler's verdict back.
// WebView::target_created reads handled() after the handler returns, so a later put_Handled has no
// effect on the window.
class NewWindowArgs final
    : public ComObject<
          ICoreWebView2NewWindowRequestedEventArgs_Stub<ICoreWebView2NewWindowRequestedEventArgs>> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_copy(to_wide(uri_));
    return S_OK;
  }
  // A window offered by the client is logged and not used; null is accepted without a log entry.
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    if (window != nullptr) no_equivalent("put_NewWindow");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled != FALSE;
    return S_OK;
  }
  // The object is built from an address alone, which cannot tell a click from a script, so the
  // answer is TRUE for both.
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  bool handled() const { return handled_; }

 private:
  std::string uri_;
  bool handled_ = false;
};

// The result of Runtime.evaluate as the engine gives a script's result:
// JSON text, "null" for what has none.
void complete_script(const ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>& handler,
                     const json& result, const json& error) {
  // The client may run a script without asking for its result.
  if (!handler) return;
  // This is a failure of the command itself, for instance when the context has gone. A script that
  // throws was still evaluated, so it takes the path below and reports S_OK with "null".
  if (!error.is_null()) {
    handler->Invoke(E_FAIL, L"null");
    return;
  }
  // The value is written back as JSON: 1 + 1 gives 2, and the string a gives "a" with its quotes.
  // An undefined result has no value field and gives null, as does a result with exceptionDetails.
  const json value = result.value("result", json::object());
  const std::wstring text = to_wide(value.contains("value") && !result.contains("exceptionDetails")
                                        ? value["value"].dump()
                                        : "null");
  handler->Invoke(S_OK, text.c_str());
}

// ---- frames -----------------------------------------------------------------------

// Where a document's scripts run: its session and its main-world context.
struct Place {
  // Empty until the browser has reported a main-world context for the frame; frame_attached uses
  // that to tell a new frame from a known one.
  std::string session;
  // Zero stands for no context yet, and both ExecuteScript methods test for it.
  int context = 0;
};

// The web view holds one of these for each frame it knows, the main frame included, although that
// one is not announced through FrameCreated. The client may keep its reference after the frame is
// gone, so the object can outlive its entry in the web view and has to answer as destroyed from
// then on.
class Frame final : public ComObject<ICoreWebView2Frame7_Stub<ICoreWebView2Frame7>> {
 public:
  explicit Frame(std::string id) : id_(std::move(id)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override {
    *name = co_task_copy(to_wide(name_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) override {
    *destroyed = destroyed_ ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2FrameWebMessageReceivedEventHandler* h, EventRegistrationToken* token) override {
    return keep_handler(on_message_, h, token, 1);
  }
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameChildFrameCreatedEventHandler* h,
                                             EventRegistrationToken* token) override {
    return keep_handler(on_child_, h, token, 2);
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler* h) override {
    log({{"call", "Frame.ExecuteScript"}, {"frame", id_}, {"url", url_}});
    // Fails at once, without calling the handler, when the frame is gone or no document of its own
    // has been reported yet.
    if (destroyed_ || place_.context == 0) return E_FAIL;
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler(h);
    // A frame in another process has its own session, and the context id has meaning only there,
    // so the two are used together. returnByValue brings the result itself, where the browser
    // would otherwise give a handle for an object.
    browser().send(
        "Runtime.evaluate",
        {{"expression", text_of(script)}, {"contextId", place_.context}, {"returnByValue", true}},
        place_.session, [handler](const json& result, const json& error) {
          complete_script(handler, result, error);
        });
    return S_OK;
  }
  // Called for each navigation of the frame. The address kept here is the source that the frame's
  // messages carry.
  void navigated(std::string url, std::string name) {
    url_ = std::move(url);
    name_ = std::move(name);
  }
  // A new document brings a new context, which replaces the previous one.
  void set_place(Place place) { place_ = std::move(place); }
  const Place& place() const { return place_; }
  const std::string& url() const { return url_; }
  void message(const std::string& payload);
  void child_created(const ComPtr<Frame>& child);
  // The client's handlers may refer to the frame, so dropping them here breaks a possible
  // reference cycle as well as ending the events. From here on IsDestroyed answers TRUE and
  // ExecuteScript fails.
  void destroy() {
    destroyed_ = true;
    on_message_.reset();
    on_child_.reset();
  }

 private:
  bool answers(REFIID iid) const override {
    // Each later interface version extends the one before, so one object serves them all. The list
    // has to grow together with the stub class when a newer version is taken on.
    return any_of_iids(
        iid, {&ICoreWebView2Frame::kIid, &ICoreWebView2Frame2::kIid, &ICoreWebView2Frame3::kIid,
              &ICoreWebView2Frame4::kIid, &ICoreWebView2Frame5::kIid, &ICoreWebView2Frame6::kIid,
              &ICoreWebView2Frame7::kIid});
  }
  std::string id_;
  std::string url_;
  std::string name_;
  Place place_;
  bool destroyed_ = false;
  ComPtr<ICoreWebView2FrameWebMessageReceivedEventHandler> on_message_;
  ComPtr<ICoreWebView2FrameChildFrameCreatedEventHandler> on_child_;
};

void Frame::message(const std::string& payload) {
  // Without a handler the message is logged and dropped; it is not kept for a handler added later.
  if (!on_message_) return log({{"event", "frame-message-unheard"}, {"frame", id_}});
  // The handler may cause this frame to be removed from the web view, so a reference is held until
  // Invoke returns.
  ComPtr<Frame> self(this);
  on_message_->Invoke(this, make<MessageArgs>(url_, payload).get());
}

// With no handler the child is simply not announced. The web view already holds it, so its later
// navigations and messages are still followed.
void Frame::child_created(const ComPtr<Frame>& child) {
  if (on_child_) on_child_->Invoke(this, make<FrameCreatedArgs>(child.get()).get());
}

// ---- settings -----------------------------------------------------------------

class Settings final : public ComObject<ICoreWebView2Settings9_Stub<ICoreWebView2Settings9>> {
 public:
  explicit Settings(std::function<void(const std::string&, json)> send) : send_(std::move(send)) {}
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override {
    log({{"call", "put_IsScriptEnabled"}, {"value", value != FALSE}});
    // The sense is turned round: the client says whether scripts are enabled, the protocol whether
    // they are disabled, so FALSE is sent as true.
    send_("Emulation.setScriptExecutionDisabled", {{"value", value == FALSE}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    log({{"call", "put_UserAgent"}, {"value", text_of(value)}});
    send_("Emulation.setUserAgentOverride", {{"userAgent", text_of(value)}});
    return S_OK;
  }
// Makes a setter that logs and succeeds. The name is both pasted and quoted, so IsStatusBarEnabled
// gives the method put_IsStatusBarEnabled and the same text in the log, and the comparison turns a
// BOOL into a JSON true or false.
#define VELMORA_STANDIN_NO_EQUIVALENT(name)                   \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
    no_equivalent("put_" #name, value != FALSE);              \
    return S_OK;                                              \
  }
  VELMORA_STANDIN_NO_EQUIVALENT(IsWebMessageEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(AreDefaultScriptDialogsEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsStatusBarEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(AreDevToolsEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(AreDefaultContextMenusEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(AreHostObjectsAllowed)
  VELMORA_STANDIN_NO_EQUIVALENT(IsZoomControlEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsBuiltInErrorPageEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(AreBrowserAcceleratorKeysEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsPasswordAutosaveEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsGeneralAutofillEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsPinchZoomEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsSwipeNavigationEnabled)
  VELMORA_STANDIN_NO_EQUIVALENT(IsReputationCheckingRequired)
  VELMORA_STANDIN_NO_EQUIVALENT(IsNonClientRegionSupportEnabled)
#undef VELMORA_STANDIN_NO_EQUIVALENT

 private:
  bool answers(REFIID iid) const override { return is_settings_version(iid); }
  std::function<void(const std::string&, json)> send_;
};

// ---- the web view: one page target and the frames' targets it spawns ----------

class WebView final : public ComObject<ICoreWebView2_22_Stub<ICoreWebView2_22>> {
 public:
  WebView(std::string target, std::string session)
      : target_(std::move(target)), page_session_(std::move(session)) {
    // The web view owns the settings, so a counted reference back to it would form a cycle and
    // neither would be freed. The plain pointer means the settings can be changed only while the
    // web view lives.
    settings_ = make<Settings>([this](const std::string& method, json parameters) {
      send(method, std::move(parameters));
    });
  }

  // Every session gets the same: the page binding, the scripts, the
  // filters, frames' targets attached paused; then it runs.
  void prepare(const std::string& session, const std::function<void()>& ready) {
    // Recorded before the first command, because event() drops events from sessions it does not
    // know, and the commands below already bring some.
    sessions_.insert(session);
    browser().send("Runtime.addBinding", {{"name", kBinding}}, session);
    browser().send("Page.enable", json::object(), session);
    browser().send("Runtime.enable", json::object(), session);
    // Brings Inspector.targetCrashed when the page's renderer ends.
    if (session == page_session_) browser().send("Inspector.enable", json::object(), session);
    // Registered ahead of the client's scripts, so that window.chrome.webview is there when they
    // run.
    browser().send("Page.addScriptToEvaluateOnNewDocument", {{"source", kWebMessageStandIn}},
                   session);
    for (const std::string& script : scripts_) {
      browser().send("Page.addScriptToEvaluateOnNewDocument", {{"source", script}}, session);
    }
    // Until the client adds a filter nothing is to be intercepted, so requests are not paused at
    // all.
    if (!patterns_.empty()) browser().send("Fetch.enable", {{"patterns", patterns_}}, session);
    // Flat sessions share this one connection and are told apart by session id. Child targets
    // start paused, so event() has to set going each one that is attached, or it would never load.
    browser().send("Target.setAutoAttach",
                   {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}},
                   session);
    // Sent last, so that the target's first document already has the binding, the scripts and the
    // filters. The reply calls ready even if the command failed, since a target that was not
    // waiting is ready as well.
    browser().send("Runtime.runIfWaitingForDebugger", json::object(), session,
                   [ready](const json&, const json&) {
                     if (ready) ready();
                   });
  }

  void send(const std::string& method, json parameters) {
    browser().send(method, std::move(parameters), page_session_);
  }
  const std::string& page_session() const { return page_session_; }
  void on_screencast(std::function<void(const json&)> handler) {
    on_screencast_ = std::move(handler);
  }
  const std::string& target() const { return target_; }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    return give(settings_, settings);
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = co_task_copy(to_wide(source_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    log({{"call", "Navigate"}, {"uri", text_of(uri)}, {"closed", closed_}});
    if (closed_) return E_UNEXPECTED;
    // Set at once, so that get_Source gives the requested address while the page loads.
    // Page.frameNavigated later puts in the address really reached, for example after a redirect.
    source_ = text_of(uri);
    send("Page.navigate", {{"url", source_}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    log({{"call", "Reload"}, {"closed", closed_}});
    if (closed_) return E_UNEXPECTED;
    send("Page.reload", json::object());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    log({{"call", "AddScriptToExecuteOnDocumentCreated"}});
    // Kept as well as sent: the loop below serves the sessions that exist now, and prepare() gives
    // the script to frames attached later.
    scripts_.push_back(text_of(script));
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    const std::string source = scripts_.back();
    for (const std::string& session : sessions_) {
      // The sessions each answer with an identifier of their own, but the client's handler is to
      // be called once, so it gets the page's.
      const bool page = session == page_session_;
      browser().send("Page.addScriptToEvaluateOnNewDocument", {{"source", source}}, session,
                     [held, page](const json& result, const json& error) {
                       if (!page || !held) return;
                       const std::wstring id = to_wide(result.value("identifier", ""));
                       held->Invoke(error.is_null() ? S_OK : E_FAIL, id.c_str());
                     });
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler* h) override {
    log({{"call", "ExecuteScript"}});
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler(h);
    json parameters{{"expression", text_of(script)}, {"returnByValue", true}};
    // The script runs in the main frame's reported context when there is one. Otherwise contextId
    // is left out and the browser uses the page's default context.
    if (const auto main = frames_.find(main_frame_);
        main != frames_.end() && main->second->place().context != 0) {
      parameters["contextId"] = main->second->place().context;
    }
    browser().send("Runtime.evaluate", parameters, page_session_,
                   [handler](const json& result, const json& error) {
                     complete_script(handler, result, error);
                   });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return keep_handler(on_message_, h, token, 1);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    return keep_handler(on_new_window_, h, token, 2);
  }
  // Raised for the page's renderer (Inspector.targetCrashed) and for the
  // browser (its DevTools connection closed); the browser's other
  // processes are not watched.
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* token) override {
    log({{"call", "add_ProcessFailed"}, {"followed", true}});
    return keep_handler(on_process_failed_, h, token, 7);
  }
  // The browser went away and took the web view with it: closed, its
  // handlers gone and its controller closed before the event, as the
  // engine does.
  void browser_exited();
  // What the controller does when the browser goes away.
  void on_browser_exit(std::function<void()> then) { on_browser_exit_ = std::move(then); }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
    return keep_handler(on_resource_, h, token, 3);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      LPCWSTR const uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT const) override {
    // The plain filter's limit to the top-level document and its
    // same-origin frames has no counterpart: every document's requests are
    // taken.
    log({{"call", "AddWebResourceRequestedFilter"},
         {"uri", text_of(uri)},
         {"equivalent", "every requester"}});
    return filter(text_of(uri));
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    log({{"call", "AddWebResourceRequestedFilterWithRequestSourceKinds"},
         {"uri", text_of(uri)},
         {"kinds", static_cast<std::uint32_t>(kinds)}});
    // A mask of zero chooses no requester and is refused before a filter is added. Any other mask
    // is logged above but does not narrow the filter, which takes the address alone.
    if (kinds == 0) return E_INVALIDARG;
    return filter(text_of(uri));
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* token) override {
    return keep_handler(on_content_loading_, h, token, 4);
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* h, EventRegistrationToken* token) override {
    return keep_handler(on_close_, h, token, 5);
  }
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* h,
                                             EventRegistrationToken* token) override {
    return keep_handler(on_frame_created_, h, token, 6);
  }

  // What the browser says about this page and its frames.
  void event(const std::string& method, const json& parameters, const std::string& session);
  // Lets go of the client's objects, which may in turn hold this web view, so that neither keeps
  // the other alive. Frames are marked destroyed before they are dropped, because the client may
  // still hold some. The two callbacks that belong to the controller are left for it to clear.
  void release_handlers() {
    for (auto& [id, frame] : frames_) frame->destroy();
    frames_.clear();
    on_process_failed_.reset();
    on_message_.reset();
    on_new_window_.reset();
    on_resource_.reset();
    on_content_loading_.reset();
    on_close_.reset();
    on_frame_created_.reset();
  }

 private:
  bool answers(REFIID iid) const override {
    return any_of_iids(iid,
                       {&ICoreWebView2::kIid,    &ICoreWebView2_2::kIid,  &ICoreWebView2_3::kIid,
                        &ICoreWebView2_4::kIid,  &ICoreWebView2_5::kIid,  &ICoreWebView2_6::kIid,
                        &ICoreWebView2_7::kIid,  &ICoreWebView2_8::kIid,  &ICoreWebView2_9::kIid,
                        &ICoreWebView2_10::kIid, &ICoreWebView2_11::kIid, &ICoreWebView2_12::kIid,
                        &ICoreWebView2_13::kIid, &ICoreWebView2_14::kIid, &ICoreWebView2_15::kIid,
                        &ICoreWebView2_16::kIid, &ICoreWebView2_17::kIid, &ICoreWebView2_18::kIid,
                        &ICoreWebView2_19::kIid, &ICoreWebView2_20::kIid, &ICoreWebView2_21::kIid,
                        &ICoreWebView2_22::kIid});
  }
  // The engine's filter wildcard is '*'; the protocol's also takes '?'
  // and a backslash as special, so those are escaped.
  HRESULT filter(const std::string& uri) {
    std::string pattern;
    // As an example, /a?b* becomes /a\?b*: the question mark matches itself and the star stays a
    // wildcard.
    for (char c : uri) {
      if (c == '?' || c == '\\') pattern += '\\';
      pattern += c;
    }
    // The request stage pauses a request before it is sent, which is what lets a handler answer it
    // in place of the network.
    patterns_.push_back({{"urlPattern", pattern}, {"requestStage", "Request"}});
    for (const std::string& session : sessions_) {
      // The whole list goes out again, earlier patterns included, because the command states the
      // full set for the session.
      browser().send("Fetch.enable", {{"patterns", patterns_}}, session);
    }
    return S_OK;
  }
  // The lookup inserts an empty pointer for an unknown id and fills it at once. Events about a
  // frame may therefore come in any order, and the main frame, which is never attached, gets its
  // object here too.
  ComPtr<Frame> frame_for(const std::string& id) {
    auto& frame = frames_[id];
    if (!frame) frame = make<Frame>(id);
    return frame;
  }
  void frame_attached(const json& parameters);
  void request_paused(const json& parameters, const std::string& session);
  void binding_called(const json& parameters, const std::string& session);
  void target_created(const json& info);
  // The handler is passed in and not read from the member, because browser_exited has already
  // cleared the member by the time it calls this. In the log, handled says that a handler was
  // there, not what it did.
  void process_failed(const ComPtr<ICoreWebView2ProcessFailedEventHandler>& handler,
                      COREWEBVIEW2_PROCESS_FAILED_KIND kind, const char* cause) {
    log({{"event", "process-failed"},
         {"kind", static_cast<int>(kind)},
         {"cause", cause},
         {"handled", static_cast<bool>(handler)}});
    if (handler) handler->Invoke(this, make<ProcessFailedArgs>(kind).get());
  }

  std::string target_;
  std::string page_session_;
  ComPtr<Settings> settings_;
  std::string source_;
  // Empty until the page's first top-level navigation is reported.
  std::string main_frame_;
  // Raised before use, so the first navigation gets the id 1.
  UINT64 navigation_ = 0;
  std::vector<std::string> scripts_;
  json patterns_ = json::array();
  // The page's session and those of its attached iframes. New scripts and filters are sent to all
  // of these.
  std::set<std::string> sessions_;
  std::map<std::string, ComPtr<Frame>> frames_;
  // (session, context id) -> frame id, for the documents' main worlds.
  std::map<std::pair<std::string, int>, std::string> contexts_;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message_;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window_;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource_;
  ComPtr<ICoreWebView2ContentLoadingEventHandler> on_content_loading_;
  ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> on_close_;
  ComPtr<ICoreWebView2FrameCreatedEventHandler> on_frame_created_;
  ComPtr<ICoreWebView2ProcessFailedEventHandler> on_process_failed_;
  std::function<void(const json&)> on_screencast_;
  std::function<void()> on_browser_exit_;
  // Set when the browser goes away, after which Navigate and Reload answer E_UNEXPECTED.
  bool closed_ = false;
};

// The two target events at the top come from target discovery, not from a page's session, so they
// are handled before the session check. Everything below that check concerns a session this web
// view has prepared.
void WebView::event(const std::string& method, const json& parameters, const std::string& session) {
  if (method == "Target.targetCreated") return target_created(parameters["targetInfo"]);
  if (method == "Target.targetDestroyed" && parameters.value("targetId", "") == target_) {
    // Reached when the page goes away by itself. After the controller's Close the slot is empty,
    // so the end of a page the client closed is not reported back to it.
    log({{"event", "page-closed"}});
    if (on_close_) on_close_->Invoke(this, nullptr);
    return;
  }
  if (session.empty() || !sessions_.contains(session)) return;
  if (method == "Inspector.targetCrashed" && session == page_session_) {
    // The browser has put its crash page in; the handler's Reload loads
    // the page again in a new renderer.
    process_failed(on_process_failed_, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
                   "Inspector.targetCrashed");
  } else if (method == "Target.attachedToTarget") {
    const json& info = parameters["targetInfo"];
    const std::string child = parameters.value("sessionId", "");
    log({{"event", "attached"}, {"type", info.value("type", "")}, {"url", info.value("url", "")}});
    if (info.value("type", "") != "iframe") {
      // Other children, such as workers, were attached paused too and only need to be set going.
      // Their sessions are not recorded, so their later events are dropped.
      browser().send("Runtime.runIfWaitingForDebugger", json::object(), child);
      return;
    }
    // Nobody waits for an iframe to be ready, so there is no callback.
    prepare(child, nullptr);
  } else if (method == "Target.detachedFromTarget") {
    sessions_.erase(parameters.value("sessionId", ""));
  } else if (method == "Page.frameAttached") {
    frame_attached(parameters);
  } else if (method == "Page.frameDetached") {
    // A frame that moves to a process of its own stays the same frame.
    if (parameters.value("reason", "") == "swap") return;
    if (auto found = frames_.find(parameters.value("frameId", "")); found != frames_.end()) {
      // Marked first and then erased, because the client may hold the frame longer than the map
      // does.
      found->second->destroy();
      frames_.erase(found);
    }
  } else if (method == "Page.frameNavigated") {
    const json& frame = parameters["frame"];
    const std::string id = frame.value("id", "");
    const std::string url = frame.value("url", "") + frame.value("urlFragment", "");
    frame_for(id)->navigated(url, frame.value("name", ""));
    // Both tests are needed: an iframe in the page's process reports on the page's session but has
    // a parent, and one in a process of its own reports on another session.
    if (session == page_session_ && !frame.contains("parentId")) {
      // Set before the handler is called, because FrameCreated and web messages are sorted by
      // comparing with this id.
      main_frame_ = id;
      source_ = url;
      log({{"event", "content-loading"}, {"url", url}});
      if (on_content_loading_) {
        on_content_loading_->Invoke(this, make<ContentLoadingArgs>(++navigation_).get());
      }
    }
  } else if (method == "Runtime.executionContextCreated") {
    const json& context = parameters["context"];
    const json aux = context.value("auxData", json::object());
    // Only the main world of a document counts. Isolated worlds in the same frame would otherwise
    // take its place, and the client's scripts would run out of sight of the page's.
    if (!aux.value("isDefault", false)) return;
    const std::string frame = aux.value("frameId", "");
    // The two records go in opposite directions: contexts_ leads from a message's context to its
    // frame, and the frame's place leads from the frame to the context its scripts run in. Context
    // 3 can exist in two sessions at once, so the session is part of the key.
    contexts_[{session, context.value("id", 0)}] = frame;
    frame_for(frame)->set_place({session, context.value("id", 0)});
  } else if (method == "Runtime.executionContextDestroyed") {
    contexts_.erase({session, parameters.value("executionContextId", 0)});
  } else if (method == "Runtime.executionContextsCleared") {
    // Clears this session's contexts and leaves those of frames in other sessions alone.
    std::erase_if(contexts_, [&](const auto& entry) { return entry.first.first == session; });
  } else if (method == "Runtime.bindingCalled") {
    binding_called(parameters, session);
  } else if (method == "Fetch.requestPaused") {
    request_paused(parameters, session);
  } else if (method == "Page.screencastFrame" && session == page_session_) {
    if (on_screencast_) on_screencast_(parameters);
  }
}

void WebView::frame_attached(const json& parameters) {
  const std::string id = parameters.value("frameId", "");
  const std::string parent = parameters.value("parentFrameId", "");
  // A frame with a session has already had a document, so this event repeats one for a known frame
  // and must not raise FrameCreated again.
  if (frames_.contains(id) && !frames_[id]->place().session.empty()) return;  // a swap
  const ComPtr<Frame> frame = frame_for(id);
  log({{"event", "frame-created"}, {"frame", id}, {"top_level_child", parent == main_frame_}});
  // Direct children of the page are announced by the web view and deeper ones by their parent.
  // With main frame M, a frame A in M goes to the web view's handler, and a frame B in A goes to
  // A's handler. A child of an unknown parent is logged but not announced.
  if (parent == main_frame_) {
    if (on_frame_created_)
      on_frame_created_->Invoke(this, make<FrameCreatedArgs>(frame.get()).get());
  } else if (const auto found = frames_.find(parent); found != frames_.end()) {
    found->second->child_created(frame);
  }
}

void WebView::binding_called(const json& parameters, const std::string& session) {
  if (parameters.value("name", "") != kBinding) return;
  const auto context = contexts_.find({session, parameters.value("executionContextId", 0)});
  // Without a known context the sender cannot be told, so the message is dropped and not credited
  // to the page.
  if (context == contexts_.end()) return log({{"event", "message-from-unknown-context"}});
  const std::string payload = parameters.value("payload", "");
  const auto frame = frames_.find(context->second);
  if (frame == frames_.end()) return;
  log({{"event", "web-message"},
       {"top_level", context->second == main_frame_},
       {"source", frame->second->url()}});
  // A frame's message goes to that frame's own handler, never to the web view's.
  if (context->second != main_frame_) return frame->second->message(payload);
  if (on_message_)
    on_message_->Invoke(this, make<MessageArgs>(frame->second->url(), payload).get());
}

// With no handler registered the arguments have neither a response nor a deferral, so finish()
// lets the request continue at once. Without that step it would stay paused.
void WebView::request_paused(const json& parameters, const std::string& session) {
  auto args = make<ResourceArgs>(parameters, session);
  if (on_resource_) on_resource_->Invoke(this, args.get());
  if (!args->deferred()) args->finish();
}

void WebView::target_created(const json& info) {
  // Discovery reports targets of the whole browser, this page among them. A new window of this
  // page is a page target whose opener is this one.
  if (info.value("openerId", "") != target_ || info.value("type", "") != "page") return;
  // The browser made the window before anyone could be asked; a handled
  // request closes it again.
  auto args = make<NewWindowArgs>(info.value("url", ""));
  if (on_new_window_) on_new_window_->Invoke(this, args.get());
  log({{"event", "new-window"}, {"url", info.value("url", "")}, {"handled", args->handled()}});
  // An unhandled window stays open in the browser, but nothing here attaches to it, so it has no
  // web view.
  if (args->handled()) browser().send("Target.closeTarget", {{"targetId", info["targetId"]}});
}

// Filled by create_controller and emptied by Close or browser_exited. A later controller's web
// view takes the slot from an earlier one, which then gets no more events.
ComPtr<WebView>& the_web_view() {
  static ComPtr<WebView> view;
  return view;
}

void WebView::browser_exited() {
  // Emptying the slot below may drop the last other reference, so this one keeps the object alive
  // to the end of the method.
  const ComPtr<WebView> self(this);
  // Copied before release_handlers clears the member, since this handler is the one still to be
  // called.
  const ComPtr<ICoreWebView2ProcessFailedEventHandler> handler = on_process_failed_;
  closed_ = true;
  release_handlers();
  // The member is emptied before the callback runs, so it can run only once and is not destroyed
  // while running.
  if (on_browser_exit_) std::exchange(on_browser_exit_, nullptr)();
  // Emptied before the event is raised, so a web view that the handler goes on to create is not
  // cleared away. The comparison spares one that has already taken the slot.
  if (the_web_view().get() == this) the_web_view().reset();
  process_failed(handler, COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
                 "devtools-closed");
}

// ---- the controller ---------------------------------------------------------------

class Controller final : public ComObject<ICoreWebView2Controller_Stub<ICoreWebView2Controller>> {
 public:
  // The content window's callback copies view_ and not the parameter, which has been moved from by
  // then. This depends on view_ being declared before content_.
  Controller(HWND parent, ComPtr<WebView> view)
      : view_(std::move(view)),
        content_(parent, [view = view_](const std::string& method, json parameters) {
          view->send(method, std::move(parameters));
        }) {
    // These callbacks hold a plain pointer to the controller, while the client may keep the web
    // view for longer. They therefore have to be cleared before the controller goes, as the
    // destructor does.
    view_->on_screencast([this](const json& parameters) { content_.frame(parameters); });
    view_->on_browser_exit([this] {
      closed_ = true;
      content_.close();
      view_->on_screencast(nullptr);
    });
  }
  ~Controller() override {
    view_->on_screencast(nullptr);
    view_->on_browser_exit(nullptr);
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log({{"call", "put_Bounds"},
         {"bounds", {bounds.left, bounds.top, bounds.right, bounds.bottom}}});
    bounds_ = bounds;
    content_.place(bounds);
    // The bounds are in device pixels and the page's size in CSS pixels. At 144 DPI the scale is
    // 1.5, so 1200 by 900 becomes 800 by 600; fractions are cut off, so a width of 1000 gives 666.
    const double scale = content_.scale();
    view_->send("Emulation.setDeviceMetricsOverride",
                {{"width", static_cast<int>((bounds.right - bounds.left) / scale)},
                 {"height", static_cast<int>((bounds.bottom - bounds.top) / scale)},
                 {"deviceScaleFactor", scale},
                 {"mobile", false}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    *bounds = bounds_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    return give(view_, view);
  }
  // Headless, the page has no place on the screen and no visibility of its
  // own; its focus is the content window's.
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    no_equivalent("put_IsVisible", visible != FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    no_equivalent("NotifyParentWindowPositionChanged");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    // The reason is logged but makes no difference: the content window takes the keyboard
    // whichever way focus arrives.
    log({{"call", "MoveFocus"}, {"reason", static_cast<int>(reason)}});
    content_.focus();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    log({{"call", "Close"}, {"closed", closed_}});
    // A second Close does nothing and succeeds. So does one after the browser has gone, when there
    // is no page left to close.
    if (closed_) return S_OK;
    closed_ = true;
    content_.close();
    view_->on_screencast(nullptr);
    // The handlers go before the target is closed, so that the client hears nothing more from a
    // page it has given up.
    view_->release_handlers();
    browser().send("Target.closeTarget", {{"targetId", view_->target()}});
    the_web_view().reset();
    return S_OK;
  }

 private:
  // The controller keeps its web view after Close, so get_CoreWebView2 still works then.
  ComPtr<WebView> view_;
  ContentWindow content_;
  RECT bounds_{};
  bool closed_ = false;
};

class ControllerOptions final
    : public ComObject<ICoreWebView2ControllerOptions_Stub<ICoreWebView2ControllerOptions>> {
 public:
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override {
    // Each run's browser has a fresh profile of its own.
    no_equivalent("put_IsInPrivateModeEnabled", value != FALSE);
    return S_OK;
  }
};

class Environment final
    : public ComObject<ICoreWebView2Environment10_Stub<ICoreWebView2Environment10>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    return create_controller(parent, handler);
  }
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override {
    return give(make<ControllerOptions>(), options);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions*,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    // The options are not consulted; both ways of creating a controller do the same.
    return create_controller(parent, handler);
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    return give(make<Response>(content, status, reason, headers), response);
  }

 private:
  bool answers(REFIID iid) const override { return is_environment_version(iid); }
  // A page target with a session of its own, prepared before the client
  // gets it.
  static HRESULT create_controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    log({{"call", "CreateCoreWebView2Controller"}});
    // The handler is called from a later reply, after this method has returned, so it is held
    // until then. The callbacks below pass the reference on.
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    auto fail = [held](const json& error) {
      log({{"event", "controller-failed"}, {"error", error}});
      held->Invoke(E_FAIL, nullptr);
    };
    // Creating, attaching and preparing are nested because each needs an id from the reply before.
    // An error in the first two steps ends the chain through fail. The empty session sends the
    // command to the browser itself.
    browser().send("Target.createTarget", {{"url", "about:blank"}}, {},
                   [held, parent, fail](const json& created, const json& error) {
                     if (!error.is_null()) return fail(error);
                     const std::string target = created.value("targetId", "");
                     browser().send(
                         "Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, {},
                         [held, parent, fail, target](const json& attached, const json& error) {
                           if (!error.is_null()) return fail(error);
                           auto view = make<WebView>(target, attached.value("sessionId", ""));
                           // The slot is filled before prepare() sends its commands, because the
                           // events they bring find the web view through it.
                           the_web_view() = view;
                           view->prepare(view->page_session(), [held, parent, view] {
                             // The reference made here ends with this statement, so the client has
                             // to take its own inside the handler to keep the controller.
                             held->Invoke(S_OK, make<Controller>(parent, view).get());
                           });
                         });
                   });
    // Success means only that the request is under way; a later failure reaches the handler as
    // E_FAIL with a null controller.
    return S_OK;
  }
};

}  // namespace

HRESULT start_environment(const std::string& endpoint,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* created) {
  if (created == nullptr) return E_POINTER;
  std::string failure;
  const bool connected = browser().connect(endpoint, failure);
  log({{"event", "devtools-connect"}, {"endpoint", endpoint}, {"failure", failure}});
  if (connected) {
    browser().on_event(
        [](const std::string& method, const json& parameters, const std::string& session) {
          // Reading a field of an unexpected type throws. Such an event is logged and given up,
          // and the exception does not reach the connection's code.
          try {
            // A reference of its own keeps the web view alive through the event even if a handler
            // closes the controller meanwhile.
            if (ComPtr<WebView> view = the_web_view()) view->event(method, parameters, session);
          } catch (const std::exception& failure) {
            log({{"event", "devtools-event-failed"}, {"method", method}, {"what", failure.what()}});
          }
        });
    browser().on_closed([] {
      // A copy, because browser_exited empties the slot. If the client has already closed the
      // controller there is nothing to tell, and the event is only logged.
      ComPtr<WebView> view = the_web_view();
      log({{"event", "devtools-closed"}, {"web_view_open", static_cast<bool>(view)}});
      if (view) view->browser_exited();
    });
    browser().on_failure([](const std::string& method, const json& error) {
      log({{"event", "devtools-failure"}, {"method", method}, {"error", error}});
    });
    // Brings the targetCreated and targetDestroyed events on which new windows and page closing
    // depend. It is sent after the callbacks are in place, so that the first of them is heard.
    browser().send("Target.setDiscoverTargets", {{"discover", true}});
  }
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(created);
  // Both outcomes are delivered through the handler, so this function returns S_OK even when the
  // connection failed. The handler is held until the queued call runs.
  later([held, connected] {
    if (!connected) {
      held->Invoke(HRESULT_FROM_WIN32(ERROR_CONNECTION_REFUSED), nullptr);
      return;
    }
    held->Invoke(S_OK, make<Environment>().get());
  });
  return S_OK;
}

}  // namespace velmora::standin::devtools
