// A stand-in for the engine library, for the end-to-end tests under Wine.
// It exports the engine's entry point and implements the interfaces the
// client calls, as a minimal engine would: it makes the environment, the
// controller (with a child window of its own in the host, carrying its own
// drop target) and the web view, and keeps what it is given. Each call is
// written as one JSON line to the file VELMORA_STANDIN_LOG names. On cue,
// JSON lines the test appends to the file VELMORA_STANDIN_CUES names, it
// drives the web view's events: web-resource requests, web messages,
// new-window and window-close requests, and a file drop. With
// VELMORA_STANDIN_FAIL=environment, environment creation fails.
//
// As the engine, it draws in a window of another process: the helper
// EngineContent.exe beside this library, whose window is a child of the
// host, beside the stand-in's own window (left half: its own, right half:
// the content process's), there before the controller's completion. On cue
// it adds another window of its own later.
//
// It behaves as the engine is documented to: the plain request filter takes
// the requests of the top-level document and its same-origin frames only,
// the filter with requester kinds those of every requester it names; a
// cross-origin request that is not simple is preceded by its CORS
// preflight; a frame's messages arrive on that frame's own event, with the
// frame document's address; nested frames are announced only through their
// parent frame; a navigation raises its events in the documented order, and
// content loading only for a new document. A request that no handler
// answers goes to the network: the stand-in connects to the local port
// VELMORA_STANDIN_NETWORK_PORT names. VELMORA_STANDIN_WITHHOLD lists
// interfaces it does not offer ("ICoreWebView2_4", "ICoreWebView2_22",
// "ICoreWebView2Frame7", "ICoreWebView2Controller4"); VELMORA_STANDIN_SILENT
// lists completions it never calls ("environment", "controller", "script").
//
// Like the engine, it raises ProcessFailed on cue: after the browser process
// ended, the controller and the web view are closed and answer nothing more;
// with "restart": "fails", the next environment creation fails.
//
// With VELMORA_STANDIN_DEVTOOLS naming a browser's DevTools endpoint, a real
// browser answers instead (devtools/).
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <winsock2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools/devtools_engine.h"
#include "ole_object.h"
#include "platform/win32/text.h"
#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/webview2.h"
#include "standin_common.h"

namespace velmora::platform::win32::wv2 {
namespace {

using nlohmann::json;
using namespace standin;  // NOLINT(google-build-using-namespace)

// ---- the log ---------------------------------------------------------------

// The path this library was loaded from, as the loader named it.
std::string loaded_from() {
  // Looks the module up by the address of this very function, so the answer is the library holding
  // this code and not the program that loaded it. With UNCHANGED_REFCOUNT the handle adds no
  // reference, so no FreeLibrary is owed.
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&loaded_from), &self);
  // The buffer starts at its full size because the API writes into it. The returned length leaves
  // out the terminator, so the resize below drops the unused tail; a longer path comes back cut to
  // MAX_PATH characters.
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return to_utf8(path);
}

// Set by a browser-process failure whose restart the test makes fail.
bool& fail_next_environment() {
  // Shared between WebView::process_failed, which sets it, and the exported entry point, which
  // clears it as it reads it, so one cue fails one later creation.
  static bool fail = false;
  return fail;
}

// The DevTools mode has a LogMode value of its own, so lines from this engine are always marked
// strict.
void log(json entry) { write_log(std::move(entry), LogMode::strict); }

// Whether the test asked the stand-in not to offer `name`.
bool withheld(std::string_view name) {
  // Commas on both sides make the search match whole names: a list holding ICoreWebView2_22 does
  // not withhold ICoreWebView2_2. An unset variable gives ",,", which matches no name. Blanks
  // around a name are not trimmed, and the variable is read again at each question.
  const std::string list = "," + environment_variable("VELMORA_STANDIN_WITHHOLD") + ",";
  return list.find("," + std::string(name) + ",") != std::string::npos;
}

std::string lower(std::string text) {
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values, which bytes of UTF-8 beyond ASCII would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "scheme://host[:port]" of an absolute address, lowercased.
std::string origin_of(const std::string& address) {
  const std::size_t start = address.find("://");
  if (start == std::string::npos) return {};
  const std::size_t end = address.find_first_of("/?#", start + 3);
  return lower(address.substr(0, end));
}

// The request leaves for the network: one connection to the test's port,
// carrying the request line.
void send_to_network(const std::string& method, const std::string& uri, int exchange) {
  // Logged before the port is looked at, so a test sees that the request left even where it named
  // no port to receive it.
  log({{"event", "network"}, {"exchange", exchange}, {"method", method}, {"uri", uri}});
  const std::string port = environment_variable("VELMORA_STANDIN_NETWORK_PORT");
  if (port.empty()) return;
  // Winsock counts its startups, so this successful one is matched by the cleanup at the end,
  // whether or not the connection came about.
  WSADATA data{};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (connection != INVALID_SOCKET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The variable must begin with a decimal number, since std::stoi throws on anything else.
    address.sin_port = htons(static_cast<u_short>(std::stoi(port)));
    // The connection goes to this machine whatever host the address names; the address itself
    // travels in the request line.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const std::string line = method + " " + uri + " HTTP/1.1\r\n\r\n";
      send(connection, line.data(), static_cast<int>(line.size()), 0);
    }
    closesocket(connection);
  }
  WSACleanup();
}

// Whether the test asked the stand-in never to call the completion `name`.
bool silent(std::string_view name) {
  // Matches whole names by the same comma framing as withheld(). The methods that ask this still
  // log their call and return S_OK, so a silenced completion looks to the client like one that has
  // yet to come.
  const std::string list = "," + environment_variable("VELMORA_STANDIN_SILENT") + ",";
  return list.find("," + std::string(name) + ",") != std::string::npos;
}

// A reference-counted object of the client's own kind; classes whose
// interface extends others answer for those too.
template <class Stub>
using Object = ComObject<Stub>;

// The edges in the order left, top, right, bottom, not a width and height.
json rect_json(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// ---- cues arrive on a timer of the window later() posts to ------------------

constexpr UINT_PTR kCueTimer = 1;

void poll_cues();

// A timer procedure runs when the thread that owns the window dispatches its messages, so cues are
// obeyed between the client's own messages and need no locking against them.
void CALLBACK cue_timer(HWND, UINT, UINT_PTR, DWORD) { poll_cues(); }

// ---- web resources ------------------------------------------------------------

class Request final
    : public Object<ICoreWebView2WebResourceRequest_Stub<ICoreWebView2WebResourceRequest>> {
 public:
  // Keeps its own copy of the cue, because the client may hold the request, and read from it, long
  // after the poll that parsed the cue is over.
  explicit Request(const json& cue) : cue_(cue) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_copy(to_wide(cue_.value("uri", "")));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = co_task_copy(to_wide(cue_.value("method", "GET")));
    return S_OK;
  }
  // No "body" in the cue: the request has no content stream at all.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    // An absent body and an empty one differ here: "body": "" still goes on to make a stream.
    if (!cue_.contains("body")) {
      *content = nullptr;
      return S_OK;
    }
    // SHCreateMemStream copies the bytes, so this local string may go out of scope. Each call
    // makes a new stream that reads from the start, whatever was read from an earlier one.
    const std::string body = cue_.value("body", "");
    *content = SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                 static_cast<UINT>(body.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    HeaderList list;
    const json given = cue_.value("headers", json::object());
    // The JSON object keeps its names sorted, so the client meets the headers in name order and
    // not in the order the cue wrote them. Each value must be a JSON string, since get throws on
    // another type.
    for (const auto& [name, value] : given.items()) {
      list.emplace_back(name, value.get<std::string>());
    }
    return give(make<RequestHeaders>(std::move(list)), headers);
  }

 private:
  json cue_;
};

// One request on its way through the client's handler. The handler may give a response before it
// returns, or take a deferral and give it later; finish() then reports what the page got and
// starts whatever waits on the answer. WebView::raise calls finish() itself when no deferral was
// taken.
class ResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs_Stub<
                               ICoreWebView2WebResourceRequestedEventArgs>> {
 public:
  // Copies out what finish() needs, since with a deferral it can run after the cue is gone. The
  // event name is the one the outcome is logged under: "response", or "preflight" for a CORS
  // preflight.
  ResourceArgs(const json& cue, int exchange, std::string event = "response")
      : request_(make<Request>(cue)),
        exchange_(exchange),
        event_(std::move(event)),
        method_(cue.value("method", "GET")),
        uri_(cue.value("uri", "")),
        origin_(cue.value("origin", "")) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    // COM's rule for out parameters: the caller receives a reference of its own and releases it.
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // A later call replaces an earlier response. Nothing reaches the page yet; finish() reads
    // whichever response is held at that time.
    response_ = ComPtr<ICoreWebView2WebResourceResponse>(response);
    log({{"call", "put_Response"}, {"exchange", exchange_}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    log({{"call", "GetDeferral"}, {"exchange", exchange_}});
    // Tells raise() to leave finishing to the deferral. It stays set after Complete, so a handler
    // that completes before it returns is not finished a second time.
    deferred_ = true;
    // The reference held by the completion keeps these arguments alive after raise() has dropped
    // its own. Deferral empties its function at the first Complete, which lets this reference go.
    ComPtr<ResourceArgs> self(this);
    return give(make<Deferral>([self] {
                  log({{"call", "Deferral.Complete"}});
                  self->finish();
                }),
                deferral);
  }
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
    return S_OK;
  }
  bool deferred() const { return deferred_; }
  // What the page gets: the response given; or, with none, the engine
  // fetches the address from the network. For a cross-origin request, also
  // whether the page may read the response under CORS.
  void finish() {
    // Set before the continuation at the end runs, so finished() already holds true for code
    // reached from there.
    finished_ = true;
    json entry{{"event", event_}, {"exchange", exchange_}};
    if (response_) {
      // The cast relies on the response being one that Environment::CreateWebResourceResponse
      // made. An object of the client's own class behind the same interface would be misread here.
      const auto* given = static_cast<Response*>(response_.get());
      entry.update({{"status", given->status()},
                    {"reason", given->reason()},
                    {"headers", given->header_text()},
                    {"body", given->body()}});
      // The origin is present where WebView::request found the request to be cross-origin; without
      // one there is nothing to judge and the field is left out.
      if (!origin_.empty()) {
        const std::string allowed = given->header("Access-Control-Allow-Origin");
        entry["cors_readable"] = allowed == "*" || lower(allowed) == lower(origin_);
      }
    } else {
      // A null status in the log marks a request the client left unanswered.
      entry["status"] = nullptr;
    }
    log(entry);
    // Comes after the outcome is logged, so the "network" line follows the "response" or
    // "preflight" line of the same exchange.
    if (!response_) send_to_network(method_, uri_, exchange_);
    // The function is taken out of its slot before it is called, so it runs at most once. For a
    // preflight it is what decides on the actual request.
    if (on_finished_) std::exchange(on_finished_, nullptr)(response());
  }
  // Runs once the request is finished, with the response the page got.
  void then(std::function<void(const Response*)> next) { on_finished_ = std::move(next); }
  bool finished() const { return finished_; }
  // Null where the client gave no response, and borrowed: it lives as long as these arguments hold
  // it.
  const Response* response() const { return static_cast<const Response*>(response_.get()); }

 private:
  ComPtr<Request> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  // The number the cue gave this request. A preflight and the request it precedes share it, which
  // is how their log lines are matched.
  int exchange_;
  std::string event_;
  std::string method_;
  std::string uri_;
  std::string origin_;
  bool deferred_ = false;
  bool finished_ = false;
  std::function<void(const Response*)> on_finished_;
};

// ---- messages, new windows --------------------------------------------------

class MessageArgs final
    : public Object<
          ICoreWebView2WebMessageReceivedEventArgs_Stub<ICoreWebView2WebMessageReceivedEventArgs>> {
 public:
  // One class serves both the web view's message event and a frame's; the cue's "source" is what
  // tells the client which document spoke.
  explicit MessageArgs(const json& cue) : cue_(cue) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = co_task_copy(to_wide(cue_.value("source", "")));
    return S_OK;
  }
  // The cue's text is passed as a JSON string, quoted and escaped: hi arrives as "hi" with its
  // quotes, and a text that looks like an object still arrives as a string.
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    *value = co_task_copy(to_wide(json(cue_.value("text", "")).dump()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    *value = co_task_copy(to_wide(cue_.value("text", "")));
    return S_OK;
  }

 private:
  json cue_;
};

// Collects what the handler decides during the event; WebView::new_window reads the result through
// outcome() once Invoke has returned.
class NewWindowArgs final
    : public Object<
          ICoreWebView2NewWindowRequestedEventArgs_Stub<ICoreWebView2NewWindowRequestedEventArgs>> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_copy(to_wide(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    log({{"call", "put_NewWindow"}, {"window", window != nullptr}});
    // Notes just whether a window was given; the pointer is not kept and no reference is taken.
    new_window_ = window != nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    log({{"call", "put_Handled"}, {"value", handled != FALSE}});
    handled_ = handled != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  // What the engine does next: open a window of its own unless handled.
  json outcome() const {
    // Whether a window opens depends on the handled flag alone. A handler that gives a window but
    // leaves the event unhandled is logged with both "window_given" and "opens_window" true.
    return {{"event", "new-window"},
            {"handled", handled_},
            {"window_given", new_window_},
            {"opens_window", !handled_}};
  }

 private:
  std::string uri_;
  bool handled_ = false;
  bool new_window_ = false;
};

// ---- frames, navigation ----------------------------------------------------------

class Frame final : public Object<ICoreWebView2Frame7_Stub<ICoreWebView2Frame7>> {
 public:
  // The id is the number cues use for this frame. The client may keep references, so the object
  // can outlast the frame it stands for; destroy() marks that moment.
  Frame(int id, std::string name) : id_(id), name_(std::move(name)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override {
    *name = co_task_copy(to_wide(name_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) override {
    *destroyed = destroyed_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2FrameWebMessageReceivedEventHandler* h, EventRegistrationToken* token) override {
    log({{"call", "Frame.add_WebMessageReceived"}, {"frame", id_}});
    // There is one slot per event, so a second registration replaces the first. The token is
    // written without a check and must not be null.
    return keep_handler(on_message_, h, token, 1);
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler*) override {
    log({{"call", "Frame.ExecuteScript"}, {"frame", id_}, {"script", text_of(script)}});
    // The script is logged and not run, and its completion handler is not called. After destroy()
    // the call fails, so a test can tell a script sent to a frame already gone.
    return destroyed_ ? E_FAIL : S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameChildFrameCreatedEventHandler* h,
                                             EventRegistrationToken* token) override {
    log({{"call", "Frame.add_FrameCreated"}, {"frame", id_}});
    return keep_handler(on_child_, h, token, 2);
  }
  // Borrowed, and null before a registration or after destroy(). A caller that invokes it should
  // hold the frame, since the handler's code may lead to the frame being dropped.
  ICoreWebView2FrameWebMessageReceivedEventHandler* on_message() const { return on_message_.get(); }
  ICoreWebView2FrameChildFrameCreatedEventHandler* on_child() const { return on_child_.get(); }
  // Nested frames are announced through the Frame7 interface, so withholding it is how a test
  // stands in for an engine without them.
  bool offers_children() const { return !withheld("ICoreWebView2Frame7"); }
  // Ends the frame while the client may still hold it: IsDestroyed then answers TRUE and
  // ExecuteScript fails. Dropping the handlers also undoes a reference cycle where a handler holds
  // its frame.
  void destroy() {
    destroyed_ = TRUE;
    on_message_.reset();
    on_child_.reset();
  }

 private:
  // Versions up to 6 are answered in any case, since the object implements the interface that
  // extends them; just the newest one can be withheld.
  bool answers(REFIID iid) const override {
    return any_of_iids(iid, {&ICoreWebView2Frame::kIid, &ICoreWebView2Frame2::kIid,
                             &ICoreWebView2Frame3::kIid, &ICoreWebView2Frame4::kIid,
                             &ICoreWebView2Frame5::kIid, &ICoreWebView2Frame6::kIid}) ||
           (offers_children() && IsEqualIID(iid, ICoreWebView2Frame7::kIid));
  }
  int id_;
  std::string name_;
  BOOL destroyed_ = FALSE;
  ComPtr<ICoreWebView2FrameWebMessageReceivedEventHandler> on_message_;
  ComPtr<ICoreWebView2FrameChildFrameCreatedEventHandler> on_child_;
};

// ---- the engine's own drop target on its window ----------------------------

class EngineDropTarget final : public OleObject<IDropTarget, IID_IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    // This line tells a test that a drag reached the engine's own window and not a target of the
    // host.
    log({{"event", "engine-drop-target"}, {"call", "DragEnter"}});
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  // Not logged, because OLE calls it over and over while the pointer is on the window.
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    // A real engine would open the file, or hand it to the page.
    log({{"event", "engine-drop-target"}, {"call", "Drop"}});
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
};

// ---- settings -----------------------------------------------------------------

class Settings final : public Object<ICoreWebView2Settings9_Stub<ICoreWebView2Settings9>> {
 public:
// Defines a setter that logs its own name and value and stores nothing. The # operator turns the
// name into text that joins the literal before it, giving "put_IsScriptEnabled" for the first one.
#define VELMORA_STANDIN_PUT(name)                             \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
    log({{"call", "put_" #name}, {"value", value != FALSE}}); \
    return S_OK;                                              \
  }
  // Each name must match a setter of the interface that takes a BOOL; override makes a misspelled
  // one fail to compile.
  VELMORA_STANDIN_PUT(IsScriptEnabled)
  VELMORA_STANDIN_PUT(IsWebMessageEnabled)
  VELMORA_STANDIN_PUT(AreDefaultScriptDialogsEnabled)
  VELMORA_STANDIN_PUT(IsStatusBarEnabled)
  VELMORA_STANDIN_PUT(AreDevToolsEnabled)
  VELMORA_STANDIN_PUT(AreDefaultContextMenusEnabled)
  VELMORA_STANDIN_PUT(AreHostObjectsAllowed)
  VELMORA_STANDIN_PUT(IsZoomControlEnabled)
  VELMORA_STANDIN_PUT(IsBuiltInErrorPageEnabled)
  VELMORA_STANDIN_PUT(AreBrowserAcceleratorKeysEnabled)
  VELMORA_STANDIN_PUT(IsPasswordAutosaveEnabled)
  VELMORA_STANDIN_PUT(IsGeneralAutofillEnabled)
  VELMORA_STANDIN_PUT(IsPinchZoomEnabled)
  VELMORA_STANDIN_PUT(IsSwipeNavigationEnabled)
  VELMORA_STANDIN_PUT(IsReputationCheckingRequired)
  VELMORA_STANDIN_PUT(IsNonClientRegionSupportEnabled)
#undef VELMORA_STANDIN_PUT
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    // Written out apart from the macro because its value is a text and not a BOOL.
    log({{"call", "put_UserAgent"}, {"value", text_of(value)}});
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override { return is_settings_version(iid); }
};

// ---- the web view ---------------------------------------------------------------

class WebView;
ComPtr<WebView>& the_web_view();

// Client calls are logged and mostly just fill this object's state: the handlers, the filters and
// the address. The cue methods then act on that state. A request cue goes through request(),
// raise() and filtered() to the client's handler, and its answer comes back through
// ResourceArgs::finish. Events are invoked directly from the cue timer, so a handler can re-enter
// this object or close the controller while a cue method is still running.
class WebView final : public Object<ICoreWebView2_22_Stub<ICoreWebView2_22>> {
 public:
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    log({{"call", "get_Settings"}});
    *settings = settings_.get();
    // The same settings object is handed out each time, with a reference added for the caller.
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = co_task_copy(to_wide(source_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    // Keeps the address for get_Source and raises no events. Navigation events come from the
    // "navigate" cue.
    source_ = text_of(uri);
    log({{"call", "Navigate"}, {"uri", source_}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    log({{"call", "AddScriptToExecuteOnDocumentCreated"}, {"script", text_of(script)}});
    // Ids are "1", "2" and so on in order of the calls. The count moves on even where the
    // completion is silenced.
    const std::wstring id = std::to_wstring(++scripts_);
    // Holds the handler until the posted work runs, since the client may release its own reference
    // as soon as this method returns.
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    if (silent("script")) return S_OK;
    later([held, id] {
      // The handler is optional here; without one the posted work does nothing.
      if (held) held->Invoke(S_OK, id.c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler*) override {
    log({{"call", "ExecuteScript"}, {"script", text_of(script)}});
    // The script is not run and the completion handler is not called; the log line is the whole
    // effect.
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    log({{"call", "add_WebMessageReceived"}});
    // The token values are fixed and differ from one event of the web view to the next.
    return keep_handler(on_message_, h, token, 1);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    log({{"call", "add_NewWindowRequested"}});
    return keep_handler(on_new_window_, h, token, 2);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
    log({{"call", "add_WebResourceRequested"}});
    return keep_handler(on_resource_, h, token, 3);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      LPCWSTR const uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT const context) override {
    log({{"call", "AddWebResourceRequestedFilter"},
         {"uri", text_of(uri)},
         {"context", static_cast<int>(context)}});
    // Filters add up in the order they were given, and a request needs to match just one of them.
    // The kPlainFilter mark keeps the narrower reach of this method apart from that of the next
    // one.
    filters_.push_back({text_of(uri), kPlainFilter});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override {
    log({{"call", "AddWebResourceRequestedFilterWithRequestSourceKinds"},
         {"uri", text_of(uri)},
         {"context", static_cast<int>(context)},
         {"kinds", static_cast<std::uint32_t>(kinds)}});
    // Zero is the value that marks a plain filter in the list, so it must not get in from here.
    // The call is already logged when it is refused.
    if (kinds == 0) return E_INVALIDARG;
    filters_.push_back({text_of(uri), static_cast<std::uint32_t>(kinds)});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* h,
                                               EventRegistrationToken* token) override {
    log({{"call", "add_ContentLoading"}});
    return keep_handler(on_content_loading_, h, token, 5);
  }
  HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* h,
                                             EventRegistrationToken* token) override {
    log({{"call", "add_FrameCreated"}});
    return keep_handler(on_frame_created_, h, token, 6);
  }
  HRESULT STDMETHODCALLTYPE Reload() override {
    log({{"call", "Reload"}, {"closed", closed_}});
    // closed_ is set when the browser process fails, so a client that tries to reload afterwards
    // gets an error in place of a silent success.
    return closed_ ? E_UNEXPECTED : S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* token) override {
    log({{"call", "add_ProcessFailed"}});
    return keep_handler(on_process_failed_, h, token, 7);
  }
  // A process of the engine failed. The browser process takes the web view
  // with it: closed, its handlers gone, before the event.
  void process_failed(const json& cue) {
    // Kind 0 is the browser process, and also what a cue without a kind means. Other kinds leave
    // the web view open and just raise the event.
    const int kind = cue.value("kind", 0);
    // Taken before release_handlers() empties the slot; otherwise the browser's failure would
    // close the web view and have no handler left to tell.
    ComPtr<ICoreWebView2ProcessFailedEventHandler> handler = on_process_failed_;
    if (kind == 0) {
      // A browser that cannot be started again (its runtime removed, say).
      if (cue.value("restart", "") == "fails") fail_next_environment() = true;
      closed_ = true;
      release_handlers();
      // Lets the controller take down its windows before the client hears of the failure. The slot
      // is emptied first, so a second failure does not call it again.
      if (on_browser_exit_) std::exchange(on_browser_exit_, nullptr)();
    }
    if (!handler) return log({{"event", "process-failed-unhandled"}, {"kind", kind}});
    // The arguments are a temporary that lives until Invoke returns; a client that wants them
    // longer must add a reference.
    handler->Invoke(this, make<ProcessFailedArgs>(kind).get());
  }
  // What the controller does when the browser process ends.
  void on_browser_exit(std::function<void()> then) { on_browser_exit_ = std::move(then); }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* h, EventRegistrationToken* token) override {
    log({{"call", "add_WindowCloseRequested"}});
    return keep_handler(on_close_, h, token, 4);
  }

  // The cues.
  void request(const json& cue) {
    // Decides whether a request needs a CORS preflight. Same-origin and simple requests are raised
    // at once; any other cross-origin request goes out as OPTIONS first and is itself raised after
    // that answer passes.
    const int exchange = cue.value("exchange", 0);
    std::string origin;
    bool simple = true;
    std::set<std::string> author_headers;
    const std::string method = cue.value("method", "GET");
    // A GET, HEAD or POST can still lose its simple standing in the header loop below. Any other
    // method, such as PUT, has lost it already.
    simple = method == "GET" || method == "HEAD" || method == "POST";
    const json headers = cue.value("headers", json::object());
    for (const auto& [name, value] : headers.items()) {
      const std::string key = lower(name);
      if (key == "origin") {
        // Origin is set by the browser and not by the page's script, so it names the requester and
        // does not count among the author's headers.
        origin = value.get<std::string>();
        continue;
      }
      const std::string type = lower(value.get<std::string>());
      // Content-Type depends on its value: "text/plain" stays simple, while "application/json"
      // makes the request need a preflight.
      const bool safelisted =
          key == "accept" || key == "accept-language" || key == "content-language" ||
          (key == "content-type" && (type == "text/plain" || type == "multipart/form-data" ||
                                     type == "application/x-www-form-urlencoded"));
      // Stored in lowercase, which cors_preflight_passes relies on when it searches the lowercased
      // answer. The set also sorts the names and drops repeats that differ in case.
      if (!safelisted) author_headers.insert(key);
      simple = simple && safelisted;
    }
    json actual = cue;
    const std::string uri = cue.value("uri", "");
    const bool cross_origin = !origin.empty() && lower(origin) != origin_of(uri);
    // Passes the origin on to ResourceArgs, which then also logs whether the page may read the
    // response.
    if (cross_origin) actual["origin"] = origin;
    if (!cross_origin || simple) return raise(actual, "response", nullptr);

    // The CORS preflight first; the request itself only when it passes.
    std::string requested;
    // The set {x-a, x-b} becomes "x-a,x-b". A PUT without headers of its own gives an empty text.
    for (const std::string& name : author_headers) {
      requested += (requested.empty() ? "" : ",") + name;
    }
    // Carries the exchange and the requester of the actual request, so its log lines pair up and
    // the filters judge it alike. The actual headers are named but not sent, and there is no body.
    json preflight{{"uri", uri},
                   {"method", "OPTIONS"},
                   {"exchange", exchange},
                   {"requester", cue.value("requester", "top")},
                   {"origin", origin},
                   {"headers",
                    {{"Origin", origin},
                     {"Access-Control-Request-Method", method},
                     {"Access-Control-Request-Headers", requested}}}};
    // The answer may come through a deferral long after this method has returned, so the
    // continuation holds the web view and copies of all it needs.
    ComPtr<WebView> self(this);
    raise(preflight, "preflight", [self, actual, origin, author_headers](const Response* answer) {
      // A null answer, from a handler that gave none or from a request no filter took, counts as a
      // failed preflight. The actual request is then logged as blocked and not raised.
      if (!cors_preflight_passes(answer, origin, author_headers)) {
        return log({{"event", "cors-blocked"}, {"exchange", actual.value("exchange", 0)}});
      }
      self->raise(actual, "response", nullptr);
    });
  }
  void message(const json& cue) {
    if (cue.contains("frame")) {
      // An unknown frame, a destroyed one and one whose message event was not followed all end in
      // the same log line.
      const auto found = frames_.find(cue.value("frame", 0));
      if (found == frames_.end() || found->second->on_message() == nullptr) {
        return log({{"event", "message-unhandled"}, {"frame", cue.value("frame", 0)}});
      }
      // A reference of its own, because the handler may cause frames_ to be cleared while Invoke
      // is still running.
      const ComPtr<Frame> frame = found->second;
      frame->on_message()->Invoke(frame.get(), make<MessageArgs>(cue).get());
      return;
    }
    if (!on_message_) return log({{"event", "message-unhandled"}});
    on_message_->Invoke(this, make<MessageArgs>(cue).get());
  }
  // A frame of the top-level document, or of the frame "parent": its
  // creation reaches the host only where that is followed.
  void frame(const json& cue) {
    const int id = cue.value("frame", 0);
    auto created = make<Frame>(id, cue.value("name", ""));
    // Recorded before anyone is told, and kept even if nobody follows the event. A nested frame
    // can thus name it as its parent, and a message to it is logged as unhandled. An id used again
    // replaces the earlier frame.
    frames_[id] = created;
    auto args = make<FrameCreatedArgs>(created.get());
    if (cue.contains("parent")) {
      const auto parent = frames_.find(cue.value("parent", 0));
      // Both a parent that is not known and one whose child event the client has not followed
      // leave the new frame untracked; the web view's own event is not raised instead.
      if (parent == frames_.end() || parent->second->on_child() == nullptr) {
        return log({{"event", "frame-untracked"}, {"frame", id}});
      }
      // Keeps the parent, and with it the handler being invoked, alive through the call.
      const ComPtr<Frame> held = parent->second;
      held->on_child()->Invoke(held.get(), args.get());
      return;
    }
    if (!on_frame_created_) return log({{"event", "frame-untracked"}, {"frame", id}});
    on_frame_created_->Invoke(this, args.get());
  }
  // A navigation of the top-level document, its events in the documented
  // order; a navigation within the document raises neither starting nor
  // content loading, and keeps the document and its frames.
  void navigate(const json& cue) {
    const bool same_document = cue.value("same_document", false);
    // A cue without an address navigates to the current one, as a reload would.
    source_ = cue.value("uri", source_);
    // The id starts at 1 and moves on for new documents, so the first navigation cue that makes
    // one reports id 2. A move within the document keeps the id.
    if (!same_document) ++navigation_;
    const std::vector<std::string> order =
        same_document ? std::vector<std::string>{"SourceChanged", "HistoryChanged"}
                      : std::vector<std::string>{"NavigationStarting", "SourceChanged",
                                                 "ContentLoading",     "HistoryChanged",
                                                 "DOMContentLoaded",   "NavigationCompleted"};
    // Each step is logged, but ContentLoading is the one that also calls the client.
    for (const std::string& name : order) {
      log({{"event", "navigation"}, {"name", name}, {"uri", source_}});
      if (name == "ContentLoading") {
        // The old document and its frames are gone before the new one's
        // content.
        for (auto& [id, frame] : frames_) frame->destroy();
        // The frames were marked destroyed first because clearing the map does not end those the
        // client still holds.
        frames_.clear();
        // Raised after the old frames are gone, so a handler that asks an old frame already finds
        // it destroyed.
        if (on_content_loading_) {
          on_content_loading_->Invoke(this, make<ContentLoadingArgs>(navigation_).get());
        }
      }
    }
  }
  void new_window(const json& cue) {
    // Without a handler the outcome is the engine's default, a window of its own.
    if (!on_new_window_) return log({{"event", "new-window"}, {"opens_window", true}});
    auto args = make<NewWindowArgs>(cue.value("uri", ""));
    // The handler has to decide before it returns, since the outcome is read straight afterwards.
    on_new_window_->Invoke(this, args.get());
    log(args->outcome());
  }
  void close_request() {
    if (!on_close_) return log({{"event", "window-close-unhandled"}});
    // This event has no arguments object, so the client receives null.
    on_close_->Invoke(this, nullptr);
  }
  // Whether a filter takes a request of `requester`: the plain filter only
  // the top-level document's and its same-origin frames'; a filter with
  // requester kinds those of the kinds it names.
  bool filtered(const std::string& uri, const std::string& requester) const {
    for (const auto& [filter, kinds] : filters_) {
      const std::string prefix = filter.substr(0, filter.find('*'));
      if (uri.compare(0, prefix.size(), prefix) != 0) continue;
      if (kinds == kPlainFilter) {
        // A plain filter that does not fit the requester ends just its own turn; a later filter
        // may still take the request.
        if (requester == "top" || requester == "same-origin-frame") return true;
        continue;
      }
      // Any requester that is not one of the two workers counts as a document, cross-origin frames
      // included. With kinds 0x5, a service worker (0x4) is taken and a shared worker (0x2) is
      // not.
      const std::uint32_t kind = requester == "shared-worker"    ? 0x2U
                                 : requester == "service-worker" ? 0x4U
                                                                 : 0x1U;
      if ((kinds & kind) != 0) return true;
    }
    return false;
  }
  // Sends one request either to the client's handler or, where no handler or filter takes it, to
  // the network. In both cases next hears the answer, null for none, and that can be before this
  // method returns.
  void raise(const json& cue, const std::string& event, std::function<void(const Response*)> next) {
    const int exchange = cue.value("exchange", 0);
    if (!on_resource_ || !filtered(cue.value("uri", ""), cue.value("requester", "top"))) {
      log({{"event", event}, {"exchange", exchange}, {"unfiltered", true}});
      send_to_network(cue.value("method", "GET"), cue.value("uri", ""), exchange);
      // No response object exists for a request that went past the client, so a waiting preflight
      // is told null and fails.
      if (next) next(nullptr);
      return;
    }
    auto args = make<ResourceArgs>(cue, exchange, event);
    // Must come before Invoke: a handler may take a deferral and complete it at once, and finish()
    // would then find no continuation.
    args->then(std::move(next));
    on_resource_->Invoke(this, args.get());
    // Without a deferral the exchange ends here, with the response given or with none. With one,
    // the deferral holds the arguments and finishes them on Complete.
    if (!args->deferred() && !args->finished()) args->finish();
  }
  static bool cors_preflight_passes(const Response* answer, const std::string& origin,
                                    const std::set<std::string>& headers) {
    // Passes on three conditions: a status from 200 to 299, an allowed origin, and an allowance
    // for each of the author's headers.
    if (answer == nullptr || answer->status() < 200 || answer->status() > 299) return false;
    const std::string allowed = answer->header("Access-Control-Allow-Origin");
    if (allowed != "*" && lower(allowed) != lower(origin)) return false;
    const std::string allowed_headers =
        "," + lower(answer->header("Access-Control-Allow-Headers")) + ",";
    // The star counts as a wildcard when it is the whole value of the header.
    if (allowed_headers == ",*,") return true;
    // "X-A, X-B" is by now ",x-a, x-b,"; without its blanks it is ",x-a,x-b,", so the search for
    // ",x-b," finds a whole name and not a part of one. With no author headers the check passes.
    std::string compact;
    for (const char c : allowed_headers) {
      if (c != ' ') compact += c;
    }
    return std::all_of(headers.begin(), headers.end(), [&](const std::string& name) {
      return compact.find("," + name + ",") != std::string::npos;
    });
  }
  // Cuts the ties to the client's objects, which may in turn hold this web view, so that neither
  // keeps the other alive. It runs when the browser process fails and when the controller is
  // closed. The filters, the address and the exit callback stay.
  void release_handlers() {
    on_process_failed_.reset();
    on_content_loading_.reset();
    on_frame_created_.reset();
    for (auto& [id, frame] : frames_) frame->destroy();
    frames_.clear();
    on_message_.reset();
    on_new_window_.reset();
    on_resource_.reset();
    on_close_.reset();
  }

 private:
  // The web view offers the interface versions the test does not withhold;
  // each version extends the one before it.
  bool answers(REFIID iid) const override {
    // Versions 1 to 3 are offered whatever the test withholds.
    if (any_of_iids(iid, {&ICoreWebView2::kIid, &ICoreWebView2_2::kIid, &ICoreWebView2_3::kIid}))
      return true;
    // Withholding version 4 also refuses those after it, because each extends it; an engine of
    // that age would have none of them.
    if (withheld("ICoreWebView2_4")) return false;
    if (any_of_iids(iid,
                    {&ICoreWebView2_4::kIid, &ICoreWebView2_5::kIid, &ICoreWebView2_6::kIid,
                     &ICoreWebView2_7::kIid, &ICoreWebView2_8::kIid, &ICoreWebView2_9::kIid,
                     &ICoreWebView2_10::kIid, &ICoreWebView2_11::kIid, &ICoreWebView2_12::kIid,
                     &ICoreWebView2_13::kIid, &ICoreWebView2_14::kIid, &ICoreWebView2_15::kIid,
                     &ICoreWebView2_16::kIid, &ICoreWebView2_17::kIid, &ICoreWebView2_18::kIid,
                     &ICoreWebView2_19::kIid, &ICoreWebView2_20::kIid, &ICoreWebView2_21::kIid}))
      return true;
    // Version 22 can be withheld alone, which leaves 4 to 21 on offer.
    return !withheld("ICoreWebView2_22") && IsEqualIID(iid, ICoreWebView2_22::kIid);
  }
  // Cannot clash with a real set of kinds, since the method that takes kinds refuses zero.
  static constexpr std::uint32_t kPlainFilter = 0;
  ComPtr<Settings> settings_ = make<Settings>();
  std::string source_;
  int scripts_ = 0;
  UINT64 navigation_ = 1;
  // Each filter's address pattern and requester kinds (kPlainFilter: the
  // plain filter's).
  std::vector<std::pair<std::string, std::uint32_t>> filters_;
  // Frames of each depth share this one map, keyed by the cue's number, so ids must differ across
  // the whole document.
  std::map<int, ComPtr<Frame>> frames_;
  ComPtr<ICoreWebView2ContentLoadingEventHandler> on_content_loading_;
  ComPtr<ICoreWebView2FrameCreatedEventHandler> on_frame_created_;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message_;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window_;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource_;
  ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> on_close_;
  ComPtr<ICoreWebView2ProcessFailedEventHandler> on_process_failed_;
  // Set by the controller, which also clears it when it is destroyed, because the function points
  // back at that controller.
  std::function<void()> on_browser_exit_;
  // Set by the failure of the browser process; Controller::Close does not touch it.
  bool closed_ = false;
};

// The web view that cues act on. The newest controller puts its own here, and Close takes it out
// again if it is still the one.
ComPtr<WebView>& the_web_view() {
  static ComPtr<WebView> view;
  return view;
}

// ---- the controller ---------------------------------------------------------------

class Controller final : public Object<ICoreWebView2Controller4_Stub<ICoreWebView2Controller4>> {
 public:
  // Builds all that stands in the host window: the web view, a window of this process in the left
  // half and the content process's in the right. The new controller also becomes the one that cues
  // reach.
  explicit Controller(HWND parent) : parent_(parent), view_(make<WebView>()) {
    the_web_view() = view_;
    current() = this;
    // The first layout fills the host's client area; later sizes come through put_Bounds.
    GetClientRect(parent, &bounds_);
    engine_windows_.push_back(own_window(left_half(bounds_)));
    start_content_process(right_half(bounds_));
    // The browser process ends: the controller is closed with it.
    Controller* self = this;
    // The pointer is deliberately not counted: the controller holds the web view, so a counted one
    // would close a cycle and neither would be freed. The destructor therefore has to clear it.
    view_->on_browser_exit([self] { self->close_windows(); });
  }
  ~Controller() override {
    // The client may still hold the web view after the controller is gone, and a later process
    // failure would then call into a destroyed object.
    view_->on_browser_exit(nullptr);
    // A newer controller may have taken the place already and must keep it.
    if (current() == this) current() = nullptr;
  }
  // The controller whose windows are in the host now.
  static Controller*& current() {
    static Controller* controller = nullptr;
    return controller;
  }
  // Whether the content process's window is there, where one was started.
  bool content_ready() const { return !content_started_ || content_window() != nullptr; }
  // Another window of its own, over its first, as the engine makes windows
  // while it runs.
  void add_window() {
    HWND window = own_window(left_half(bounds_));
    // Raises the new window above its siblings. The zeros are ignored because of the flags that
    // keep position and size, and the focus stays where it is.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Kept in the list so that bounds, visibility and closing reach it too. Added at the end, it
    // leaves the first window in front, which MoveFocus uses.
    engine_windows_.push_back(window);
    log({{"event", "engine-window-added"}});
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log({{"call", "put_Bounds"}, {"bounds", rect_json(bounds)}});
    bounds_ = bounds;
    // Windows added on cue share the left half with the first, so they all get the same rectangle.
    for (HWND window : engine_windows_) place(window, left_half(bounds));
    // The content window may not be there, which place() allows for. Moving it works although
    // another process owns it.
    place(content_window(), right_half(bounds));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    log({{"call", "put_IsVisible"}, {"value", visible != FALSE}});
    // SW_SHOWNA shows a window without activating it, so becoming visible does not take the focus.
    for (HWND window : engine_windows_) ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
    if (HWND content = content_window()) ShowWindow(content, visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    log({{"call", "MoveFocus"}, {"reason", static_cast<int>(reason)}});
    // The list is empty once the windows are closed, and the call then has no effect beyond its
    // log line.
    if (!engine_windows_.empty()) SetFocus(engine_windows_.front());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    log({{"call", "NotifyParentWindowPositionChanged"}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    // The choice is left as a property on the host window, which another process can read: 2
    // allows drops and 1 refuses them. Neither is zero, because a property that was not set reads
    // as null and must stay distinct.
    log({{"call", "put_AllowExternalDrop"}, {"value", allow != FALSE}});
    // Read by the content process at each drag.
    SetPropW(parent_, L"VelmoraStandInAllowExternalDrop",
             reinterpret_cast<HANDLE>(static_cast<INT_PTR>(allow ? 2 : 1)));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    log({{"call", "get_CoreWebView2"}});
    *view = view_.get();
    (*view)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    // Shows a test whether the client closed the controller before it destroyed the host window or
    // after.
    log({{"call", "Close"}, {"parent_exists", IsWindow(parent_) != FALSE}});
    close_windows();
    view_->release_handlers();
    // Only its own web view is withdrawn from the cues; one that a newer controller put there
    // stays.
    if (the_web_view().get() == view_.get()) the_web_view().reset();
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override {
    if (any_of_iids(iid, {&ICoreWebView2Controller::kIid, &ICoreWebView2Controller2::kIid,
                          &ICoreWebView2Controller3::kIid}))
      return true;
    return !withheld("ICoreWebView2Controller4") && IsEqualIID(iid, ICoreWebView2Controller4::kIid);
  }
  // The halves share their middle edge, so no gap opens at odd widths: from 0 to 801, the left
  // half ends at 400 and the right one runs from 400 to 801.
  static RECT left_half(const RECT& r) { return {r.left, r.top, (r.left + r.right) / 2, r.bottom}; }
  static RECT right_half(const RECT& r) {
    return {(r.left + r.right) / 2, r.top, r.right, r.bottom};
  }
  static void place(HWND window, const RECT& r) {
    if (window != nullptr)
      MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  // A window of this process in the host, with the engine's drop target.
  HWND own_window(const RECT& r) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VelmoraStandInEngineView";
    // From the second window on the class exists already and this call fails, which does not
    // matter: creation finds the class by its name.
    RegisterClassW(&window_class);
    HWND window = CreateWindowW(
        L"VelmoraStandInEngineView", L"stand-in engine view", WS_CHILD | WS_VISIBLE, r.left, r.top,
        r.right - r.left, r.bottom - r.top, parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The new object starts with a reference of ours. RegisterDragDrop takes its own, so after the
    // Release below the target lives until the registration is revoked. The logged result shows
    // whether OLE accepted it.
    auto* target = new EngineDropTarget();
    log({{"event", "engine-drop-registration"},
         {"result", static_cast<long>(RegisterDragDrop(window, target))}});
    target->Release();
    return window;
  }
  HWND content_window() const {
    // Looked up anew each time, since another process creates and ends this window. Null means
    // that it is not there yet or no longer.
    return FindWindowExW(parent_, nullptr, L"VelmoraStandInContent", nullptr);
  }
  void start_content_process(const RECT& r) {
    std::wstring program = to_wide(loaded_from());
    // Keeps the folder with its last backslash, so "C:\t\engine.dll" becomes
    // "C:\t\EngineContent.exe" after the next line.
    program.resize(program.find_last_of(L'\\') + 1);
    program += L"EngineContent.exe";
    // Without the helper, content_started_ stays false and content_ready() holds at once, so the
    // controller's completion does not wait for a window that cannot come.
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return log({{"event", "content-process-missing"}});
    }
    // Quoted because the folder may contain blanks. The numbers after it are the host window,
    // left, top, width and height in decimal; for an 800 by 600 host the last four are 400 0 400
    // 600. A window handle keeps its meaning in another process.
    std::wstring command = L"\"" + program + L"\"";
    for (const INT_PTR value : {reinterpret_cast<INT_PTR>(parent_), static_cast<INT_PTR>(r.left),
                                static_cast<INT_PTR>(r.top), static_cast<INT_PTR>(r.right - r.left),
                                static_cast<INT_PTR>(r.bottom - r.top)}) {
      command += L" " + std::to_wstring(value);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
      return log({{"event", "content-process-failed"}, {"error", GetLastError()}});
    }
    // Closing these handles does not end the process. It is later asked to go through its window,
    // so nothing here needs them.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    content_started_ = true;
  }
  void close_windows() {
    // The registration goes before the window, because revoking needs a window that still exists;
    // it also releases OLE's reference to the drop target.
    for (HWND window : engine_windows_) {
      RevokeDragDrop(window);
      DestroyWindow(window);
    }
    // Both a browser failure and Close come here, in either order, and the second must not destroy
    // the same handles again.
    engine_windows_.clear();
    // A window of another process cannot be destroyed from here, so it is asked to close. Posting
    // does not wait for that process to react.
    if (HWND content = content_window()) PostMessageW(content, WM_CLOSE, 0, 0);
  }
  HWND parent_;
  ComPtr<WebView> view_;
  bool content_started_ = false;
  RECT bounds_{};
  std::vector<HWND> engine_windows_;
};

class ControllerOptions final
    : public Object<ICoreWebView2ControllerOptions_Stub<ICoreWebView2ControllerOptions>> {
 public:
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override {
    // Only logged: creating a controller notes whether options were given and does not read them.
    log({{"call", "put_IsInPrivateModeEnabled"}, {"value", value != FALSE}});
    return S_OK;
  }
};

std::string class_of(HWND window) {
  // The zeroed buffer gives an empty text if the call fails, for instance on a handle that is no
  // window.
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return to_utf8(name);
}

class Environment final
    : public Object<ICoreWebView2Environment10_Stub<ICoreWebView2Environment10>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log({{"call", "CreateCoreWebView2Controller"}, {"parent_class", class_of(parent)}});
    // Both ways to create a controller meet in create_controller(), so they differ in their log
    // line alone.
    return create_controller(parent, handler);
  }
  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override {
    log({{"call", "CreateCoreWebView2ControllerOptions"}});
    return give(make<ControllerOptions>(), options);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log({{"call", "CreateCoreWebView2ControllerWithOptions"},
         {"parent_class", class_of(parent)},
         {"options", options != nullptr}});
    return create_controller(parent, handler);
  }
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    // A cue sets how many creations in a row fail. With 2, the next two calls return E_OUTOFMEMORY
    // and the third succeeds.
    if (failing_responses() > 0) {
      --failing_responses();
      log({{"call", "CreateWebResourceResponse"}, {"status", status}, {"failed", true}});
      *response = nullptr;
      return E_OUTOFMEMORY;
    }
    return give(make<Response>(content, status, reason, headers), response);
  }
  // How many of the next responses fail to be made.
  static int& failing_responses() {
    // Static, so the cue reaches it without an environment at hand and the count covers each
    // environment in this process.
    static int count = 0;
    return count;
  }

 private:
  bool answers(REFIID iid) const override { return is_environment_version(iid); }
  HRESULT create_controller(HWND parent,
                            ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    // The handler and the environment are both held until the posted work runs, since the client
    // may let go of either in the meantime.
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    ComPtr<ICoreWebView2Environment> self(this);
    // Asked before anything is built, so a silenced creation makes no windows and starts no
    // content process.
    if (silent("controller")) return S_OK;
    // The controller is built inside the posted work, so its windows appear after this method has
    // returned. The deadline lies ten seconds after that.
    later([held, self, parent] {
      complete_controller(held, make<Controller>(parent), parent, GetTickCount64() + 10000);
    });
    return S_OK;
  }
  // The completion comes once the content process's window is in the host,
  // or at the deadline.
  static void complete_controller(
      const ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>& held,
      const ComPtr<Controller>& controller, HWND parent, ULONGLONG deadline) {
    // Past the deadline the completion still reports success, with the content window missing, so
    // a helper that hangs cannot hold the client up for good.
    if (!controller->content_ready() && GetTickCount64() < deadline) {
      // The short sleep keeps the repeated posting from using a whole processor. Posting again, in
      // place of a loop here, lets this thread serve its other messages between two looks.
      Sleep(10);
      later([held, controller, parent, deadline] {
        complete_controller(held, controller, parent, deadline);
      });
      return;
    }
    // Whether the window was on screen before its content was there.
    log({{"event", "controller-ready"},
         {"window_visible", IsWindowVisible(GetAncestor(parent, GA_ROOT)) != FALSE}});
    held->Invoke(S_OK, controller.get());
  }
};

// ---- cues -----------------------------------------------------------------------------

// An OLE data object carrying a list of files in the file-drop format.
class FileList final : public OleObject<IDataObject, IID_IDataObject> {
 public:
  // Builds the memory block of the file-drop format: a DROPFILES header, then the paths, each
  // ended by a null, with one more null after the last. Two paths a and b are laid out as
  // a\0b\0\0.
  explicit FileList(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const auto& path : paths) list += path + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the header fields not set below, the drop
    // point among them, are zero.
    memory_ = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory_));
    // The offset of the list from the start of the block, which is where the copy below puts it.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory_);
  }
  ~FileList() override { GlobalFree(memory_); }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // GlobalSize may report a little more than was asked for; the extra bytes are copied along and
    // do no harm after the final null.
    const SIZE_T size = GlobalSize(memory_);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    std::memcpy(GlobalLock(copy), GlobalLock(memory_), size);
    GlobalUnlock(copy);
    GlobalUnlock(memory_);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    // With no release object named, the receiver owns the copy and frees it through
    // ReleaseStgMedium. Handing out memory_ itself would have it freed twice.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // tymed is a set of bits, and a caller may accept several media at once, so the test is for
    // the one bit and not for equality.
    return format != nullptr && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // The interface asks for a null device pointer even where the method gives no other answer.
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    // Only reading is enumerated, in keeping with SetData, which takes nothing.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  HGLOBAL memory_ = nullptr;
};

// Drops as soon as the drag has had a few turns, with the pointer where the
// test put it.
class QuickDrop final : public OleObject<IDropSource, IID_IDropSource> {
 public:
  // The first two calls let the drag go on, so targets see it enter before the third call drops.
  // The button state is ignored, because no mouse button is held in a cued drop.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return ++turns_ >= 3 ? DRAGDROP_S_DROP : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int turns_ = 0;
};

void drop_files(const json& cue) {
  std::vector<std::wstring> paths;
  const json given = cue.value("paths", json::array());
  for (const auto& path : given) paths.push_back(to_wide(path.get<std::string>()));
  // Both objects start with a reference owned here, released at the end; a target that kept one of
  // its own can still use the data.
  auto* data = new FileList(paths);
  auto* source = new QuickDrop();
  DWORD effect = DROPEFFECT_NONE;
  // Returns when the drop or a cancellation has ended the drag. It runs a message loop meanwhile,
  // so timers and posted work go on during the call.
  const HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  // Written after the targets' own lines, with the effect that the receiving target chose.
  log({{"event", "drop-done"},
       {"result", static_cast<long>(result)},
       {"effect", static_cast<long>(effect)}});
  data->Release();
  source->Release();
}

void obey(const json& cue) {
  const std::string kind = cue.value("cue", "");
  log({{"event", "cue"}, {"cue", kind}});
  // Stands before the check for a web view, because a drop needs none.
  if (kind == "drop") return drop_files(cue);
  // A reference of its own: a handler raised by the cue may close the controller, which clears the
  // shared pointer while the web view is still at work.
  ComPtr<WebView> view = the_web_view();
  if (!view) return log({{"event", "no-web-view"}, {"cue", kind}});
  if (kind == "request") return view->request(cue);
  if (kind == "message") return view->message(cue);
  if (kind == "frame") return view->frame(cue);
  if (kind == "navigate") return view->navigate(cue);
  if (kind == "fail-responses") {
    // Sets the count and does not add to it, so a count of 0 cancels failures still outstanding.
    Environment::failing_responses() = cue.value("count", 1);
    return;
  }
  if (kind == "new-window") return view->new_window(cue);
  if (kind == "window-close") return view->close_request();
  if (kind == "process-failed") return view->process_failed(cue);
  if (kind == "add-engine-window") {
    // There may be a web view and no controller, since cues hold their own reference to the
    // former.
    if (Controller::current() != nullptr) Controller::current()->add_window();
    return;
  }
  log({{"event", "unknown-cue"}, {"cue", kind}});
}

void poll_cues() {
  // How many bytes of the cue file have been taken so far; it lasts from one poll to the next, so
  // each line is obeyed once.
  static std::size_t offset = 0;
  static bool busy = false;
  const std::string path = environment_variable("VELMORA_STANDIN_CUES");
  // While a cue is being obeyed, a nested timer call leaves at once, so later cues wait and keep
  // their order.
  if (path.empty() || busy) return;
  // Opened as binary so that no line ending is translated and the offset counts the file's real
  // bytes.
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  file.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  std::vector<json> cues;
  while (std::getline(file, line)) {
    if (file.eof()) break;  // a line still being written
    // The one is for the newline that getline removed: the line {"cue":"drop"} has 14 characters
    // and moves the offset by 15. A line still unfinished was left before this point and is read
    // whole at a later poll.
    offset += line.size() + 1;
    // Parsing without exceptions turns a malformed line into a discarded value, which the loop
    // below skips. Its bytes are counted already, so it is not tried again.
    if (!line.empty()) cues.push_back(json::parse(line, nullptr, false));
  }
  // A drop runs a modal loop that serves this timer too.
  busy = true;
  // The lines were all read before the first is obeyed, so the offset is up to date however long a
  // cue takes.
  for (const json& cue : cues) {
    if (!cue.is_discarded()) obey(cue);
  }
  busy = false;
}

}  // namespace
}  // namespace velmora::platform::win32::wv2

using namespace velmora::platform::win32::wv2;
using velmora::platform::win32::to_utf8;
using velmora::standin::environment_variable;

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(
        bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
        IUnknown* environment_options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* created) {
  json entry{{"call", "CreateWebViewEnvironmentWithOptionsInternal"},
             {"library", loaded_from()},
             {"check_running_instance", check_running_instance},
             {"runtime_type", runtime_type},
             {"user_data_folder",
              user_data_folder == nullptr ? json(nullptr) : json(to_utf8(user_data_folder))},
             {"handler", created != nullptr}};
  // The options, read through their interface as the engine would.
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  // Options that are absent and options that do not offer this interface are logged alike, as
  // null.
  if (environment_options != nullptr &&
      SUCCEEDED(environment_options->QueryInterface(ICoreWebView2EnvironmentOptions::kIid,
                                                    reinterpret_cast<void**>(options.put())))) {
    LPWSTR text = nullptr;
    options->get_AdditionalBrowserArguments(&text);
    entry["additional_browser_arguments"] = to_utf8(take_co_task_text(text));
    // Cleared before each getter, so that one which fails without writing does not pass on the
    // pointer of the text before.
    text = nullptr;
    options->get_Language(&text);
    entry["language"] = to_utf8(take_co_task_text(text));
    text = nullptr;
    options->get_TargetCompatibleBrowserVersion(&text);
    entry["target_compatible_browser_version"] = to_utf8(take_co_task_text(text));
  } else {
    entry["options"] = nullptr;
  }
  // Written before the modes part, so a test finds this line in either of them.
  log(entry);
  // A real browser behind the interfaces, where the test names one.
  if (const std::string devtools = environment_variable("VELMORA_STANDIN_DEVTOOLS");
      !devtools.empty()) {
    // Leaves before the timer is set, so the cue file is not polled in this mode.
    return velmora::standin::devtools::start_environment(devtools, created);
  }
  if (created == nullptr) return E_POINTER;
  // Looks for new cues every 100 milliseconds. The window and the timer's id are the same each
  // time, so a second environment restarts the one timer and does not add another.
  SetTimer(later_window(), kCueTimer, 100, cue_timer);
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(created);
  // The variable is asked first; when it already forces the failure, the one-time flag is not read
  // and stays set. Otherwise the exchange clears it, and the creation after this one succeeds
  // again.
  const bool fail = environment_variable("VELMORA_STANDIN_FAIL") == "environment" ||
                    std::exchange(fail_next_environment(), false);
  if (silent("environment")) return S_OK;
  // A failure, too, arrives through the completion after this function has returned S_OK, so the
  // client has to look at the handler's result and not just at this one.
  later([held, fail] {
    if (fail) {
      held->Invoke(E_ACCESSDENIED, nullptr);
      return;
    }
    auto environment = make<Environment>();
    // The local reference ends with this function, so the environment lives on only if the client
    // took one during Invoke.
    held->Invoke(S_OK, environment.get());
  });
  return S_OK;
}
