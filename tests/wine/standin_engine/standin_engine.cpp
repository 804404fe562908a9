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
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::platform::win32::wv2 {
namespace {

using nlohmann::json;

// ---- the log ---------------------------------------------------------------

std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
  return out;
}

std::string text_or_null(LPCWSTR text) { return text == nullptr ? std::string() : utf8(text); }

// The path this library was loaded from, as the loader named it.
std::string loaded_from() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&loaded_from), &self);
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return utf8(path);
}

std::string environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

void log(json entry) {
  static std::FILE* file = [] {
    const std::string path = environment_variable("VELMORA_STANDIN_LOG");
    return path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
  }();
  if (file == nullptr) return;
  const std::string line = entry.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
}

HRESULT not_implemented(const char* method) {
  log({{"call", method}, {"implemented", false}});
  return E_NOTIMPL;
}

// ---- every method of every interface, answering E_NOTIMPL --------------------

// name_Stub<Top> implements the methods `name` declares, on top of those of
// its base, for an object whose most derived interface is Top.
template <class Top>
struct IUnknown_Stub : Top {};
#define VELMORA_WV2_INTERFACE(name, base, ...) \
  template <class Top>                         \
  struct name##_Stub : base##_Stub<Top> {
#define VELMORA_WV2_METHOD(name, parameters) \
  HRESULT STDMETHODCALLTYPE name parameters override { return not_implemented(#name); }
#define VELMORA_WV2_END(name) \
  }                           \
  ;
#include "platform/win32/webview2/webview2_interfaces.inc"
#undef VELMORA_WV2_INTERFACE
#undef VELMORA_WV2_METHOD
#undef VELMORA_WV2_END

// A reference-counted object of the client's own kind; classes whose
// interface extends others answer for those too.
template <class Stub>
using Object = ComObject<Stub>;

// The same for the system's OLE interfaces, which carry no kIid.
template <class Interface, const IID& kId>
class OleObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kId)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~OleObject() = default;

 private:
  ULONG references_ = 1;
};

template <class T, class... Arguments>
ComPtr<T> make(Arguments&&... arguments) {
  ComPtr<T> held;
  *held.put() = new T(std::forward<Arguments>(arguments)...);
  return held;
}

// Hands `object` out through an [out] parameter, with a reference of its own.
template <class T, class Interface>
HRESULT give(const ComPtr<T>& object, Interface** out) {
  *out = object.get();
  (*out)->AddRef();
  return S_OK;
}

json rect_json(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// ---- later work: completions and cues arrive as window messages -------------

constexpr UINT kRunLater = WM_APP + 1;
constexpr UINT_PTR kCueTimer = 1;

LRESULT CALLBACK later_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

HWND later_window() {
  static HWND window = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = later_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VelmoraStandInLater";
    RegisterClassW(&window_class);
    return CreateWindowW(L"VelmoraStandInLater", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

// Runs `work` from the message loop, as the engine's completions come.
void later(std::function<void()> work) {
  PostMessageW(later_window(), kRunLater, 0,
               reinterpret_cast<LPARAM>(new std::function<void()>(std::move(work))));
}

void poll_cues();

LRESULT CALLBACK later_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunLater) {
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lparam));
    (*work)();
    return 0;
  }
  if (message == WM_TIMER && wparam == kCueTimer) {
    poll_cues();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// ---- web resources ------------------------------------------------------------

class HeaderIterator final : public Object<ICoreWebView2HttpHeadersCollectionIterator_Stub<
                                 ICoreWebView2HttpHeadersCollectionIterator>> {
 public:
  explicit HeaderIterator(std::vector<std::pair<std::string, std::string>> headers)
      : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (index_ >= headers_.size()) return E_FAIL;
    *name = co_task_copy(wide(headers_[index_].first));
    *value = co_task_copy(wide(headers_[index_].second));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = index_ < headers_.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    if (index_ < headers_.size()) ++index_;
    *has = index_ < headers_.size();
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2HttpHeadersCollectionIterator::kIid);
  }
  std::vector<std::pair<std::string, std::string>> headers_;
  std::size_t index_ = 0;
};

class RequestHeaders final
    : public Object<ICoreWebView2HttpRequestHeaders_Stub<ICoreWebView2HttpRequestHeaders>> {
 public:
  explicit RequestHeaders(std::vector<std::pair<std::string, std::string>> headers)
      : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** out) override {
    return give(make<HeaderIterator>(headers_), out);
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2HttpRequestHeaders::kIid);
  }
  std::vector<std::pair<std::string, std::string>> headers_;
};

class Request final
    : public Object<ICoreWebView2WebResourceRequest_Stub<ICoreWebView2WebResourceRequest>> {
 public:
  explicit Request(const json& cue) : cue_(cue) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_copy(wide(cue_.value("uri", "")));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override {
    *method = co_task_copy(wide(cue_.value("method", "GET")));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
    const std::string body = cue_.value("body", "");
    *content = body.empty() ? nullptr
                            : SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                static_cast<UINT>(body.size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    std::vector<std::pair<std::string, std::string>> list;
    const json given = cue_.value("headers", json::object());
    for (const auto& [name, value] : given.items()) {
      list.emplace_back(name, value.get<std::string>());
    }
    return give(make<RequestHeaders>(std::move(list)), headers);
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2WebResourceRequest::kIid);
  }
  json cue_;
};

class Response final
    : public Object<ICoreWebView2WebResourceResponse_Stub<ICoreWebView2WebResourceResponse>> {
 public:
  Response(IStream* content, int status, LPCWSTR reason, LPCWSTR headers)
      : content_(content),
        status_(status),
        reason_(text_or_null(reason)),
        headers_(text_or_null(headers)) {}
  json describe() const {
    std::string body;
    if (content_) {
      LARGE_INTEGER start{};
      content_->Seek(start, STREAM_SEEK_SET, nullptr);
      char chunk[4096];
      ULONG read = 0;
      while (SUCCEEDED(content_->Read(chunk, sizeof chunk, &read)) && read > 0) {
        body.append(chunk, read);
      }
    }
    return {{"status", status_}, {"reason", reason_}, {"headers", headers_}, {"body", body}};
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2WebResourceResponse::kIid);
  }
  ComPtr<IStream> content_;
  int status_;
  std::string reason_;
  std::string headers_;
};

class Deferral final : public Object<ICoreWebView2Deferral_Stub<ICoreWebView2Deferral>> {
 public:
  explicit Deferral(std::function<void()> on_complete) : on_complete_(std::move(on_complete)) {}
  HRESULT STDMETHODCALLTYPE Complete() override {
    log({{"call", "Deferral.Complete"}});
    if (on_complete_) std::exchange(on_complete_, nullptr)();
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override { return IsEqualIID(iid, ICoreWebView2Deferral::kIid); }
  std::function<void()> on_complete_;
};

class ResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs_Stub<
                               ICoreWebView2WebResourceRequestedEventArgs>> {
 public:
  ResourceArgs(const json& cue, int exchange) : request_(make<Request>(cue)), exchange_(exchange) {}
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = request_.get();
    request_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    response_ = ComPtr<ICoreWebView2WebResourceResponse>(response);
    log({{"call", "put_Response"}, {"exchange", exchange_}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override {
    log({{"call", "GetDeferral"}, {"exchange", exchange_}});
    deferred_ = true;
    ComPtr<ResourceArgs> self(this);
    return give(make<Deferral>([self] { self->finish(); }), deferral);
  }
  HRESULT STDMETHODCALLTYPE
  get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override {
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
    return S_OK;
  }
  bool deferred() const { return deferred_; }
  // What the page gets: the response given, or nothing.
  void finish() {
    json entry{{"event", "response"}, {"exchange", exchange_}};
    if (response_) {
      entry.update(static_cast<Response*>(response_.get())->describe());
    } else {
      entry["status"] = nullptr;
    }
    log(entry);
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2WebResourceRequestedEventArgs::kIid);
  }
  ComPtr<Request> request_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  int exchange_;
  bool deferred_ = false;
};

// ---- messages, new windows --------------------------------------------------

class MessageArgs final
    : public Object<
          ICoreWebView2WebMessageReceivedEventArgs_Stub<ICoreWebView2WebMessageReceivedEventArgs>> {
 public:
  explicit MessageArgs(const json& cue) : cue_(cue) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    *value = co_task_copy(wide(cue_.value("source", "")));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    *value = co_task_copy(wide(json(cue_.value("text", "")).dump()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    *value = co_task_copy(wide(cue_.value("text", "")));
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2WebMessageReceivedEventArgs::kIid);
  }
  json cue_;
};

class NewWindowArgs final
    : public Object<
          ICoreWebView2NewWindowRequestedEventArgs_Stub<ICoreWebView2NewWindowRequestedEventArgs>> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = co_task_copy(wide(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override {
    log({{"call", "put_NewWindow"}, {"window", window != nullptr}});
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
    return {{"event", "new-window"},
            {"handled", handled_},
            {"window_given", new_window_},
            {"opens_window", !handled_}};
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2NewWindowRequestedEventArgs::kIid);
  }
  std::string uri_;
  bool handled_ = false;
  bool new_window_ = false;
};

// ---- the engine's own drop target on its window ----------------------------

class EngineDropTarget final : public OleObject<IDropTarget, IID_IDropTarget> {
 public:
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    log({{"event", "engine-drop-target"}, {"call", "DragEnter"}});
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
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
#define VELMORA_STANDIN_PUT(name)                             \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
    log({{"call", "put_" #name}, {"value", value != FALSE}}); \
    return S_OK;                                              \
  }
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
    log({{"call", "put_UserAgent"}, {"value", text_or_null(value)}});
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override {
    for (const IID* known : {&ICoreWebView2Settings::kIid, &ICoreWebView2Settings2::kIid,
                             &ICoreWebView2Settings3::kIid, &ICoreWebView2Settings4::kIid,
                             &ICoreWebView2Settings5::kIid, &ICoreWebView2Settings6::kIid,
                             &ICoreWebView2Settings7::kIid, &ICoreWebView2Settings8::kIid,
                             &ICoreWebView2Settings9::kIid}) {
      if (IsEqualIID(iid, *known)) return true;
    }
    return false;
  }
};

// ---- the web view ---------------------------------------------------------------

class WebView;
ComPtr<WebView>& the_web_view();

class WebView final : public Object<ICoreWebView2_Stub<ICoreWebView2>> {
 public:
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    log({{"call", "get_Settings"}});
    *settings = settings_.get();
    settings_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    *uri = co_task_copy(wide(source_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    source_ = text_or_null(uri);
    log({{"call", "Navigate"}, {"uri", source_}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    log({{"call", "AddScriptToExecuteOnDocumentCreated"}, {"script", text_or_null(script)}});
    const std::wstring id = std::to_wstring(++scripts_);
    ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    later([held, id] {
      if (held) held->Invoke(S_OK, id.c_str());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler*) override {
    log({{"call", "ExecuteScript"}, {"script", text_or_null(script)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    log({{"call", "add_WebMessageReceived"}});
    on_message_ = ComPtr<ICoreWebView2WebMessageReceivedEventHandler>(h);
    token->value = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* token) override {
    log({{"call", "add_NewWindowRequested"}});
    on_new_window_ = ComPtr<ICoreWebView2NewWindowRequestedEventHandler>(h);
    token->value = 2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* token) override {
    log({{"call", "add_WebResourceRequested"}});
    on_resource_ = ComPtr<ICoreWebView2WebResourceRequestedEventHandler>(h);
    token->value = 3;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      LPCWSTR const uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT const context) override {
    log({{"call", "AddWebResourceRequestedFilter"},
         {"uri", text_or_null(uri)},
         {"context", static_cast<int>(context)}});
    filters_.push_back(text_or_null(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
      ICoreWebView2WindowCloseRequestedEventHandler* h, EventRegistrationToken* token) override {
    log({{"call", "add_WindowCloseRequested"}});
    on_close_ = ComPtr<ICoreWebView2WindowCloseRequestedEventHandler>(h);
    token->value = 4;
    return S_OK;
  }

  // The cues.
  void request(const json& cue) {
    const std::string uri = cue.value("uri", "");
    const int exchange = cue.value("exchange", 0);
    bool filtered = false;
    for (const std::string& filter : filters_) {
      const std::string prefix = filter.substr(0, filter.find('*'));
      filtered = filtered || uri.compare(0, prefix.size(), prefix) == 0;
    }
    if (!filtered || !on_resource_) {
      log({{"event", "response"}, {"exchange", exchange}, {"unfiltered", true}});
      return;
    }
    auto args = make<ResourceArgs>(cue, exchange);
    on_resource_->Invoke(this, args.get());
    if (!args->deferred()) args->finish();
  }
  void message(const json& cue) {
    if (!on_message_) return log({{"event", "message-unhandled"}});
    on_message_->Invoke(this, make<MessageArgs>(cue).get());
  }
  void new_window(const json& cue) {
    if (!on_new_window_) return log({{"event", "new-window"}, {"opens_window", true}});
    auto args = make<NewWindowArgs>(cue.value("uri", ""));
    on_new_window_->Invoke(this, args.get());
    log(args->outcome());
  }
  void close_request() {
    if (!on_close_) return log({{"event", "window-close-unhandled"}});
    on_close_->Invoke(this, nullptr);
  }
  void release_handlers() {
    on_message_.reset();
    on_new_window_.reset();
    on_resource_.reset();
    on_close_.reset();
  }

 private:
  bool answers(REFIID iid) const override { return IsEqualIID(iid, ICoreWebView2::kIid); }
  ComPtr<Settings> settings_ = make<Settings>();
  std::string source_;
  int scripts_ = 0;
  std::vector<std::string> filters_;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> on_message_;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> on_new_window_;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> on_resource_;
  ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> on_close_;
};

ComPtr<WebView>& the_web_view() {
  static ComPtr<WebView> view;
  return view;
}

// ---- the controller ---------------------------------------------------------------

class Controller final : public Object<ICoreWebView2Controller_Stub<ICoreWebView2Controller>> {
 public:
  explicit Controller(HWND parent) : parent_(parent) {
    the_web_view() = make<WebView>();
    // The engine's own window in the host, with its own drop target.
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VelmoraStandInEngineView";
    RegisterClassW(&window_class);
    RECT client{};
    GetClientRect(parent, &client);
    engine_window_ = CreateWindowW(L"VelmoraStandInEngineView", L"stand-in engine view",
                                   WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    auto* target = new EngineDropTarget();
    RegisterDragDrop(engine_window_, target);
    target->Release();
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    log({{"call", "put_Bounds"}, {"bounds", rect_json(bounds)}});
    if (engine_window_ != nullptr) {
      MoveWindow(engine_window_, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, TRUE);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
    log({{"call", "get_CoreWebView2"}});
    *view = the_web_view().get();
    (*view)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    log({{"call", "Close"}, {"parent_exists", IsWindow(parent_) != FALSE}});
    if (engine_window_ != nullptr) {
      RevokeDragDrop(engine_window_);
      DestroyWindow(std::exchange(engine_window_, nullptr));
    }
    if (the_web_view()) the_web_view()->release_handlers();
    the_web_view().reset();
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override { return IsEqualIID(iid, ICoreWebView2Controller::kIid); }
  HWND parent_;
  HWND engine_window_ = nullptr;
};

class ControllerOptions final
    : public Object<ICoreWebView2ControllerOptions_Stub<ICoreWebView2ControllerOptions>> {
 public:
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override {
    log({{"call", "put_IsInPrivateModeEnabled"}, {"value", value != FALSE}});
    return S_OK;
  }

 private:
  bool answers(REFIID iid) const override {
    return IsEqualIID(iid, ICoreWebView2ControllerOptions::kIid);
  }
};

std::string class_of(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return utf8(name);
}

class Environment final
    : public Object<ICoreWebView2Environment10_Stub<ICoreWebView2Environment10>> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    log({{"call", "CreateCoreWebView2Controller"}, {"parent_class", class_of(parent)}});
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
    return give(make<Response>(content, status, reason, headers), response);
  }

 private:
  bool answers(REFIID iid) const override {
    for (const IID* known : {&ICoreWebView2Environment::kIid, &ICoreWebView2Environment2::kIid,
                             &ICoreWebView2Environment3::kIid, &ICoreWebView2Environment4::kIid,
                             &ICoreWebView2Environment5::kIid, &ICoreWebView2Environment6::kIid,
                             &ICoreWebView2Environment7::kIid, &ICoreWebView2Environment8::kIid,
                             &ICoreWebView2Environment9::kIid, &ICoreWebView2Environment10::kIid}) {
      if (IsEqualIID(iid, *known)) return true;
    }
    return false;
  }
  HRESULT create_controller(HWND parent,
                            ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    ComPtr<ICoreWebView2Environment> self(this);
    later([held, self, parent] {
      auto controller = make<Controller>(parent);
      held->Invoke(S_OK, controller.get());
    });
    return S_OK;
  }
};

// ---- cues -----------------------------------------------------------------------------

// An OLE data object carrying a list of files in the file-drop format.
class FileList final : public OleObject<IDataObject, IID_IDataObject> {
 public:
  explicit FileList(const std::vector<std::wstring>& paths) {
    std::wstring list;
    for (const auto& path : paths) list += path + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    memory_ = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory_));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory_);
  }
  ~FileList() override { GlobalFree(memory_); }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    const SIZE_T size = GlobalSize(memory_);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    std::memcpy(GlobalLock(copy), GlobalLock(memory_), size);
    GlobalUnlock(copy);
    GlobalUnlock(memory_);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format != nullptr && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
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
  for (const auto& path : given) paths.push_back(wide(path.get<std::string>()));
  auto* data = new FileList(paths);
  auto* source = new QuickDrop();
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT result = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  log({{"event", "drop-done"},
       {"result", static_cast<long>(result)},
       {"effect", static_cast<long>(effect)}});
  data->Release();
  source->Release();
}

void obey(const json& cue) {
  const std::string kind = cue.value("cue", "");
  log({{"event", "cue"}, {"cue", kind}});
  if (kind == "drop") return drop_files(cue);
  ComPtr<WebView> view = the_web_view();
  if (!view) return log({{"event", "no-web-view"}, {"cue", kind}});
  if (kind == "request") return view->request(cue);
  if (kind == "message") return view->message(cue);
  if (kind == "new-window") return view->new_window(cue);
  if (kind == "window-close") return view->close_request();
  log({{"event", "unknown-cue"}, {"cue", kind}});
}

void poll_cues() {
  static std::size_t offset = 0;
  static bool busy = false;
  const std::string path = environment_variable("VELMORA_STANDIN_CUES");
  if (path.empty() || busy) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  file.seekg(static_cast<std::streamoff>(offset));
  std::string line;
  std::vector<json> cues;
  while (std::getline(file, line)) {
    if (file.eof()) break;  // a line still being written
    offset += line.size() + 1;
    if (!line.empty()) cues.push_back(json::parse(line, nullptr, false));
  }
  // A drop runs a modal loop that serves this timer too.
  busy = true;
  for (const json& cue : cues) {
    if (!cue.is_discarded()) obey(cue);
  }
  busy = false;
}

}  // namespace
}  // namespace velmora::platform::win32::wv2

using namespace velmora::platform::win32::wv2;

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
              user_data_folder == nullptr ? json(nullptr) : json(utf8(user_data_folder))},
             {"handler", created != nullptr}};
  // The options, read through their interface as the engine would.
  ComPtr<ICoreWebView2EnvironmentOptions> options;
  if (environment_options != nullptr &&
      SUCCEEDED(environment_options->QueryInterface(ICoreWebView2EnvironmentOptions::kIid,
                                                    reinterpret_cast<void**>(options.put())))) {
    LPWSTR text = nullptr;
    options->get_AdditionalBrowserArguments(&text);
    entry["additional_browser_arguments"] = utf8(take_co_task_text(text));
    text = nullptr;
    options->get_Language(&text);
    entry["language"] = utf8(take_co_task_text(text));
    text = nullptr;
    options->get_TargetCompatibleBrowserVersion(&text);
    entry["target_compatible_browser_version"] = utf8(take_co_task_text(text));
  } else {
    entry["options"] = nullptr;
  }
  log(entry);
  if (created == nullptr) return E_POINTER;
  SetTimer(later_window(), kCueTimer, 100, nullptr);
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(created);
  const bool fail = environment_variable("VELMORA_STANDIN_FAIL") == "environment";
  later([held, fail] {
    if (fail) {
      held->Invoke(E_ACCESSDENIED, nullptr);
      return;
    }
    auto environment = make<Environment>();
    held->Invoke(S_OK, environment.get());
  });
  return S_OK;
}
