#include "platform/win32/webview2/engine_webview.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "platform/win32/text.h"
#include "platform/win32/webview2/environment_start.h"
#include "platform/win32/webview2/file_drop.h"
#include "platform/win32/webview2/resource_text.h"

namespace velmora::platform::win32::wv2 {

// A web-resource request the shell answers later: the engine waits for it
// while the deferral is held.
struct PendingResource {
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
  ComPtr<ICoreWebView2Deferral> deferral;
  bool answered = false;
  // No response could be set: the request stays with the engine, unanswered,
  // until the web view goes, rather than being released to the network.
  bool kept = false;
};

namespace {

constexpr wchar_t kHostClass[] = L"VelmoraWebViewHost";
// Posted when the engine's browser process ended: the web view is made
// again once the engine's handler has returned.
constexpr UINT kMakeAgain = WM_APP + 21;

std::chrono::milliseconds& answer_bound() {
  static std::chrono::milliseconds bound = std::chrono::seconds(60);
  return bound;
}

void write_line(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

// Documents (frames and dedicated workers with them), shared and service
// workers: every requester that can reach the shell's addresses.
constexpr auto kEveryRequester = static_cast<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS>(
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT |
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER |
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER);

Error step_failed(std::string_view step, HRESULT result) {
  return Error{"cannot " + std::string(step) + ": " +
               system_error_text(static_cast<DWORD>(result))};
}

// Serves the thread's window messages until `done`, so that the engine's
// completion handlers, which arrive as messages, can run; an engine that
// stays silent past the bound fails the step.
Status wait_for(const bool& done, std::string_view step) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + answer_bound();
  MSG message;
  while (!done) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(answer_bound());
      return make_error("cannot " + std::string(step) + ": the engine gave no answer within " +
                        std::to_string(seconds.count()) + " s");
    }
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
      continue;
    }
    if (message.message == WM_QUIT) {
      // The loop was asked to end: pass the request on to it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return make_error("cannot " + std::string(step) + ": the program is ending");
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return {};
}

// Runs `start`, which hands the engine a completion handler that sets the
// result; then waits for it.
template <typename Result, typename Start>
Expected<ComPtr<Result>> complete(std::string_view step, Start start) {
  struct Outcome {
    bool done = false;
    HRESULT result = E_FAIL;
    ComPtr<Result> value;
  };
  auto outcome = std::make_shared<Outcome>();
  auto on_complete = [outcome](HRESULT result, Result* value) -> HRESULT {
    outcome->done = true;
    outcome->result = result;
    outcome->value = ComPtr<Result>(value);
    return S_OK;
  };
  if (const HRESULT started = start(on_complete); FAILED(started)) {
    return Unexpected(step_failed(step, started));
  }
  if (auto waited = wait_for(outcome->done, step); !waited) return Unexpected(waited.error());
  if (FAILED(outcome->result)) return Unexpected(step_failed(step, outcome->result));
  if (!outcome->value) return make_error("cannot " + std::string(step) + ": the engine gave none");
  return outcome->value;
}

std::vector<std::uint8_t> read_stream(IStream* stream, std::size_t max_bytes) {
  std::vector<std::uint8_t> bytes;
  if (stream == nullptr) return bytes;
  std::uint8_t chunk[8192];
  ULONG read = 0;
  while (bytes.size() < max_bytes) {
    const auto wanted = static_cast<ULONG>(std::min(sizeof chunk, max_bytes - bytes.size()));
    if (FAILED(stream->Read(chunk, wanted, &read)) || read == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + read);
  }
  return bytes;
}

std::string take_text(LPWSTR text) { return to_utf8(take_co_task_text(text)); }

SchemeRequest read_request(ICoreWebView2WebResourceRequest* request) {
  SchemeRequest plain;
  LPWSTR text = nullptr;
  if (SUCCEEDED(request->get_Method(&text))) plain.method = take_text(text);
  text = nullptr;
  if (SUCCEEDED(request->get_Uri(&text))) plain.uri = take_text(text);
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (SUCCEEDED(request->get_Headers(headers.put())) && headers &&
      SUCCEEDED(headers->GetIterator(iterator.put())) && iterator) {
    BOOL more = FALSE;
    while (SUCCEEDED(iterator->get_HasCurrentHeader(&more)) && more) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (FAILED(iterator->GetCurrentHeader(&name, &value))) break;
      plain.headers.push_back({take_text(name), take_text(value)});
      if (FAILED(iterator->MoveNext(&more))) break;
    }
  }
  // The body is left to the handler, which reads it only if it wants it.
  ComPtr<IStream> content;
  if (SUCCEEDED(request->get_Content(content.put())) && content) {
    STATSTG stat{};
    if (SUCCEEDED(content->Stat(&stat, STATFLAG_NONAME))) plain.body_size = stat.cbSize.QuadPart;
    plain.read_body = [content](std::size_t max_bytes) {
      return read_stream(content.get(), max_bytes);
    };
  }
  return plain;
}

// A stream over a copy of `bytes`, which frees the copy with itself; null
// when no memory is left.
ComPtr<IStream> stream_of(const std::vector<std::uint8_t>& bytes) {
  ComPtr<IStream> stream;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  if (memory == nullptr) return nullptr;
  if (void* copy = GlobalLock(memory)) {
    std::memcpy(copy, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.put()))) {
    GlobalFree(memory);
    return nullptr;
  }
  ULARGE_INTEGER size{};
  size.QuadPart = bytes.size();
  stream->SetSize(size);
  return stream;
}

// Sets `response` as the request's answer; false when the engine made or
// took none.
bool set_response(ICoreWebView2Environment* environment,
                  ICoreWebView2WebResourceRequestedEventArgs* args,
                  const SchemeResponse& response) {
  // An empty body may go without a stream when memory is short.
  const ComPtr<IStream> body = stream_of(response.body);
  if (!body && !response.body.empty()) return false;
  ComPtr<ICoreWebView2WebResourceResponse> answer;
  const std::wstring reason = to_wide(reason_phrase(response.status));
  const std::wstring headers = to_wide(header_block(response.headers));
  return SUCCEEDED(environment->CreateWebResourceResponse(
             body.get(), response.status, reason.c_str(), headers.c_str(), answer.put())) &&
         answer && SUCCEEDED(args->put_Response(answer.get()));
}

// What a request of ours gets when its own answer cannot be given, or when
// the shell lets it go unanswered: a bare 500, with no cross-origin header,
// so that a page of another origin sees its load fail. A request the engine
// is handed back without a response goes on to the network, which for the
// shell's addresses would reach whatever listens on this machine's port.
SchemeResponse closed_response() {
  SchemeResponse response;
  response.status = 500;
  return response;
}

void apply_setting(ICoreWebView2Settings* settings, const EngineSettingValue& value) {
  const BOOL on = value.enabled ? TRUE : FALSE;
  // Each setting lives on the interface version that brought it; a runtime
  // without that version keeps its default.
  switch (value.setting) {
    case EngineSetting::kStatusBar:
      settings->put_IsStatusBarEnabled(on);
      break;
    case EngineSetting::kDefaultContextMenus:
      settings->put_AreDefaultContextMenusEnabled(on);
      break;
    case EngineSetting::kZoomControl:
      settings->put_IsZoomControlEnabled(on);
      break;
    case EngineSetting::kDevTools:
      settings->put_AreDevToolsEnabled(on);
      break;
    case EngineSetting::kScript:
      settings->put_IsScriptEnabled(on);
      break;
    case EngineSetting::kGeneralAutofill:
      if (auto v4 = ComPtr<ICoreWebView2Settings>(settings).query<ICoreWebView2Settings4>()) {
        v4->put_IsGeneralAutofillEnabled(on);
      }
      break;
    case EngineSetting::kPinchZoom:
      if (auto v5 = ComPtr<ICoreWebView2Settings>(settings).query<ICoreWebView2Settings5>()) {
        v5->put_IsPinchZoomEnabled(on);
      }
      break;
    case EngineSetting::kSwipeNavigation:
      if (auto v6 = ComPtr<ICoreWebView2Settings>(settings).query<ICoreWebView2Settings6>()) {
        v6->put_IsSwipeNavigationEnabled(on);
      }
      break;
    case EngineSetting::kNonClientRegionSupport:
      if (auto v9 = ComPtr<ICoreWebView2Settings>(settings).query<ICoreWebView2Settings9>()) {
        v9->put_IsNonClientRegionSupportEnabled(on);
      }
      break;
  }
}

}  // namespace

EngineWebView::EngineWebView(LoadedEngine engine, WebViewAttributes attributes,
                             std::function<void()> on_page_close,
                             std::function<void(Error)> on_lost)
    : engine_(std::move(engine)),
      attributes_(std::move(attributes)),
      on_page_close_(std::move(on_page_close)),
      on_lost_(std::move(on_lost)) {}

Expected<std::unique_ptr<EngineWebView>> EngineWebView::create(const LoadedEngine& engine,
                                                               HWND parent,
                                                               WebViewAttributes attributes,
                                                               std::function<void()> on_page_close,
                                                               std::function<void(Error)> on_lost) {
  std::unique_ptr<EngineWebView> view(new EngineWebView(
      engine, std::move(attributes), std::move(on_page_close), std::move(on_lost)));
  RECT client{};
  GetClientRect(parent, &client);
  if (auto made = view->BaseWindow::create(kHostClass, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                           L"", {0, 0, client.right, client.bottom}, parent);
      !made) {
    return make_error("cannot create the web view's host window: " + made.error().message);
  }
  if (auto started = view->start(); !started) return Unexpected(started.error());
  return view;
}

EngineWebView::~EngineWebView() {
  release_engine();
  destroy_quietly();
}

Status EngineWebView::start() {
  for (auto step :
       {&EngineWebView::create_environment, &EngineWebView::create_controller,
        &EngineWebView::apply_settings, &EngineWebView::add_scripts, &EngineWebView::connect_events,
        &EngineWebView::watch_processes, &EngineWebView::take_file_drops}) {
    if (auto done = (this->*step)(); !done) return done;
  }
  const std::wstring address = to_wide(attributes_.url);
  if (const HRESULT navigated = webview_->Navigate(address.c_str()); FAILED(navigated)) {
    return Unexpected(step_failed("navigate to " + attributes_.url, navigated));
  }
  return {};
}

void EngineWebView::release_engine() {
  for (HWND window : drop_windows_) RevokeDragDrop(window);
  drop_windows_.clear();
  file_drops_.reset();
  pending_.clear();
  webview_.reset();
  if (controller_) controller_->Close();
  controller_.reset();
  environment_.reset();
}

Status EngineWebView::create_environment() {
  auto created =
      complete<ICoreWebView2Environment>("create the WebView2 environment", [&](auto on_complete) {
        auto handler = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                    HRESULT, ICoreWebView2Environment*>(on_complete);
        return start_environment(engine_, attributes_.engine, handler.get());
      });
  if (!created) return Unexpected(created.error());
  environment_ = *std::move(created);
  return {};
}

Status EngineWebView::create_controller() {
  auto start = [&](auto on_complete) -> HRESULT {
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                ICoreWebView2Controller*>(on_complete);
    // Runtimes with controller options take the private-mode choice; older
    // ones only the plain call, which has no private mode.
    if (auto newer = environment_.query<ICoreWebView2Environment10>()) {
      ComPtr<ICoreWebView2ControllerOptions> options;
      if (SUCCEEDED(newer->CreateCoreWebView2ControllerOptions(options.put())) && options) {
        options->put_IsInPrivateModeEnabled(attributes_.engine.private_mode ? TRUE : FALSE);
        return newer->CreateCoreWebView2ControllerWithOptions(hwnd(), options.get(), handler.get());
      }
    }
    return environment_->CreateCoreWebView2Controller(hwnd(), handler.get());
  };
  auto created = complete<ICoreWebView2Controller>("create the WebView2 controller", start);
  if (!created) return Unexpected(created.error());
  controller_ = *std::move(created);
  RECT bounds{};
  GetClientRect(hwnd(), &bounds);
  controller_->put_Bounds(bounds);
  // Made again while the window is minimised: it stays out of sight.
  if (minimised_) controller_->put_IsVisible(FALSE);
  if (const HRESULT got = controller_->get_CoreWebView2(webview_.put()); FAILED(got) || !webview_) {
    return Unexpected(
        step_failed("get the web view of the WebView2 controller", FAILED(got) ? got : E_POINTER));
  }
  return {};
}

Status EngineWebView::apply_settings() {
  ComPtr<ICoreWebView2Settings> settings;
  if (const HRESULT got = webview_->get_Settings(settings.put()); FAILED(got) || !settings) {
    return Unexpected(step_failed("get the WebView2 settings", FAILED(got) ? got : E_POINTER));
  }
  for (const EngineSettingValue& value : attributes_.engine.settings) {
    apply_setting(settings.get(), value);
  }
  if (attributes_.engine.user_agent) {
    if (auto v2 = settings.query<ICoreWebView2Settings2>()) {
      v2->put_UserAgent(to_wide(*attributes_.engine.user_agent).c_str());
    }
  }
  return {};
}

Status EngineWebView::add_scripts() {
  // One at a time, in order, each confirmed before the next.
  for (const std::string& script : attributes_.document_start_scripts) {
    // Shared with the handler, which may outlive a wait that ended early.
    struct Outcome {
      bool done = false;
      HRESULT result = S_OK;
    };
    auto outcome = std::make_shared<Outcome>();
    auto handler = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                HRESULT, LPCWSTR>([outcome](HRESULT result, LPCWSTR /*id*/) {
      outcome->done = true;
      outcome->result = result;
      return S_OK;
    });
    const std::wstring source = to_wide(script);
    HRESULT added = webview_->AddScriptToExecuteOnDocumentCreated(source.c_str(), handler.get());
    if (SUCCEEDED(added)) {
      if (auto waited = wait_for(outcome->done, "add a page script"); !waited) return waited;
      added = outcome->result;
    }
    if (FAILED(added)) return Unexpected(step_failed("add a page script", added));
  }
  return {};
}

Status EngineWebView::connect_events() {
  EventRegistrationToken token{};
  // The plain filter takes only the requests of the top-level document and
  // its same-origin frames; a frame of another origin would send its
  // requests for the shell's addresses to the network. Runtimes that know
  // requesters take those of every document and worker.
  const auto by_source = webview_.query<ICoreWebView2_22>();
  for (const CustomScheme& scheme : attributes_.schemes) {
    const std::wstring filter = to_wide(scheme_filter(scheme));
    const HRESULT added =
        by_source ? by_source->AddWebResourceRequestedFilterWithRequestSourceKinds(
                        filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, kEveryRequester)
                  : webview_->AddWebResourceRequestedFilter(filter.c_str(),
                                                            COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(added)) {
      return Unexpected(step_failed("filter the requests of " + scheme.name, added));
    }
  }
  auto on_resource = make_handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                  ICoreWebView2WebResourceRequestedEventArgs*>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        answer_resource(args);
        return S_OK;
      });
  if (const HRESULT added = webview_->add_WebResourceRequested(on_resource.get(), &token);
      FAILED(added)) {
    return Unexpected(step_failed("handle web-resource requests", added));
  }
  if (attributes_.on_message) {
    auto on_message = make_handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                   ICoreWebView2WebMessageReceivedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
          // The web view's own event is the top-level document's alone.
          ComPtr<ICoreWebView2> view = webview_;
          deliver_message(args, PostingFrame::kTopLevel, [view](const std::wstring& script) {
            if (view) view->ExecuteScript(script.c_str(), nullptr);
          });
          return S_OK;
        });
    if (const HRESULT added = webview_->add_WebMessageReceived(on_message.get(), &token);
        FAILED(added)) {
      return Unexpected(step_failed("receive web messages", added));
    }
    if (auto done = watch_frames(); !done) return done;
  }
  if (attributes_.on_document_change) {
    // Of a navigation's events (starting, source changed, content loading,
    // history changed, DOM content loaded, completed), content loading is
    // the one that means a new document replaced the old: starting may
    // still be cancelled or turn into a download, source changed comes for
    // a fragment within the same document too, and DOM content loaded and
    // completed come after the new document's own scripts ran. Content
    // loading comes for new documents only and before any of their content,
    // page scripts included.
    auto on_loading = make_handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
                                   ICoreWebView2ContentLoadingEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
          if (attributes_.on_document_change) attributes_.on_document_change();
          return S_OK;
        });
    if (const HRESULT added = webview_->add_ContentLoading(on_loading.get(), &token);
        FAILED(added)) {
      return Unexpected(step_failed("follow new documents", added));
    }
  }
  if (attributes_.new_window == NewWindowPolicy::kOpenNothing) {
    auto on_new_window = make_handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                      ICoreWebView2NewWindowRequestedEventArgs*>(
        [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          // Handled, with no web view given: nothing opens.
          return args->put_Handled(TRUE);
        });
    if (const HRESULT added = webview_->add_NewWindowRequested(on_new_window.get(), &token);
        FAILED(added)) {
      return Unexpected(step_failed("handle new-window requests", added));
    }
  }
  if (attributes_.page_close == PageClosePolicy::kDropWebView) {
    auto on_close =
        make_handler<ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>(
            [this](ICoreWebView2*, IUnknown*) {
              if (on_page_close_) on_page_close_();
              return S_OK;
            });
    if (const HRESULT added = webview_->add_WindowCloseRequested(on_close.get(), &token);
        FAILED(added)) {
      return Unexpected(step_failed("handle window-close requests", added));
    }
  }
  return {};
}

Status EngineWebView::take_file_drops() {
  if (!attributes_.drag_drop_enabled) return {};
  // Runtimes that can refuse drops from outside are told to, which covers
  // the windows of the engine's own processes that no registration of ours
  // can reach.
  if (const auto v4 = controller_.query<ICoreWebView2Controller4>()) {
    v4->put_AllowExternalDrop(FALSE);
  }
  *file_drops_.put() = new FileDropTarget(GetAncestor(hwnd(), GA_ROOT), attributes_.on_drag);
  // The host and every window the engine made in it so far; those it makes
  // later are taken as they come (WM_PARENTNOTIFY) or at the next resize.
  take_drop_registrations(hwnd());
  return {};
}

void EngineWebView::take_drop_registrations(HWND top) {
  take_drop_registration(top);
  EnumChildWindows(
      top,
      [](HWND child, LPARAM self) -> BOOL {
        reinterpret_cast<EngineWebView*>(self)->take_drop_registration(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(this));
}

void EngineWebView::take_drop_registration(HWND window) {
  if (!file_drops_ ||
      std::find(drop_windows_.begin(), drop_windows_.end(), window) != drop_windows_.end()) {
    return;
  }
  // Only this process's windows can be registered; a window of another
  // process, or one that refuses, keeps the engine's target, which external
  // drops are off for where the runtime can say so.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return;
  RevokeDragDrop(window);
  if (SUCCEEDED(RegisterDragDrop(window, file_drops_.get()))) drop_windows_.push_back(window);
}

Status EngineWebView::watch_processes() {
  auto on_failed = make_handler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                                ICoreWebView2ProcessFailedEventArgs*>(
      [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
        on_process_failed(args);
        return S_OK;
      });
  EventRegistrationToken token{};
  if (const HRESULT added = webview_->add_ProcessFailed(on_failed.get(), &token); FAILED(added)) {
    return Unexpected(step_failed("follow the engine's processes", added));
  }
  return {};
}

void EngineWebView::on_process_failed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (FAILED(args->get_ProcessFailedKind(&kind)) || !attributes_.on_process_failed) return;
  EngineProcessFailure failure = EngineProcessFailure::kOther;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      failure = EngineProcessFailure::kBrowserExited;
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      failure = EngineProcessFailure::kPageExited;
      break;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      failure = EngineProcessFailure::kPageUnresponsive;
      break;
    default:
      break;
  }
  const ProcessFailureAnswer answer = attributes_.on_process_failed(failure, kind);
  if (!answer.line.empty()) write_line(answer.line);
  switch (answer.action) {
    case ProcessFailureAction::kMakeWebViewAgain:
      // The engine closed the web view: a new one, once this handler is
      // done.
      PostMessageW(hwnd(), kMakeAgain, 0, 0);
      break;
    case ProcessFailureAction::kReload:
      if (webview_) webview_->Reload();
      break;
    case ProcessFailureAction::kNothing:
      break;
  }
}

void EngineWebView::recreate() {
  release_engine();
  if (auto started = start(); !started) {
    release_engine();
    if (on_lost_) on_lost_(started.error());
    return;
  }
  if (GetActiveWindow() == GetAncestor(hwnd(), GA_ROOT)) focus();
}

Status EngineWebView::watch_frames() {
  // Each frame document posts to its own frame object, never to the web
  // view's event; runtimes without frame objects have no frame messages.
  const auto frames = webview_.query<ICoreWebView2_4>();
  if (!frames) return {};
  auto on_frame = make_handler<ICoreWebView2FrameCreatedEventHandler, ICoreWebView2*,
                               ICoreWebView2FrameCreatedEventArgs*>(
      [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
        take_frame(args);
        return S_OK;
      });
  EventRegistrationToken token{};
  if (const HRESULT added = frames->add_FrameCreated(on_frame.get(), &token); FAILED(added)) {
    return Unexpected(step_failed("follow the page's frames", added));
  }
  return {};
}

void EngineWebView::take_frame(ICoreWebView2FrameCreatedEventArgs* args) {
  ComPtr<ICoreWebView2Frame> frame;
  if (FAILED(args->get_Frame(frame.put())) || !frame) return;
  EventRegistrationToken token{};
  if (const auto posting = frame.query<ICoreWebView2Frame2>()) {
    auto on_message = make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler,
                                   ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs*>(
        [this](ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* message) {
          // Answered in the frame that posted, which the sender is.
          const auto target = ComPtr<ICoreWebView2Frame>(sender).query<ICoreWebView2Frame2>();
          deliver_message(message, PostingFrame::kSubframe, [target](const std::wstring& script) {
            if (target) target->ExecuteScript(script.c_str(), nullptr);
          });
          return S_OK;
        });
    posting->add_WebMessageReceived(on_message.get(), &token);
  }
  // Frames within frames are announced by their parent, where the runtime
  // can.
  if (const auto parent = frame.query<ICoreWebView2Frame7>()) {
    auto on_child = make_handler<ICoreWebView2FrameChildFrameCreatedEventHandler,
                                 ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs*>(
        [this](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* child) {
          take_frame(child);
          return S_OK;
        });
    parent->add_FrameCreated(on_child.get(), &token);
  }
}

// The one answer to a pending request; when the shell lets go of its
// responder without answering, the request is closed, not released.
class ResourceAnswer {
 public:
  ResourceAnswer(EngineWebView* view, std::weak_ptr<PendingResource> pending)
      : view_(view), pending_(std::move(pending)) {}
  ResourceAnswer(const ResourceAnswer&) = delete;
  ResourceAnswer& operator=(const ResourceAnswer&) = delete;
  ~ResourceAnswer() { give(closed_response()); }
  void give(const SchemeResponse& response) {
    // Gone with the web view, or answered already.
    if (auto held = pending_.lock(); held && !held->answered) view_->settle(held, response);
  }

 private:
  EngineWebView* view_;
  std::weak_ptr<PendingResource> pending_;
};

void EngineWebView::answer_resource(ICoreWebView2WebResourceRequestedEventArgs* args) {
  auto pending = std::make_shared<PendingResource>();
  pending->args = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>(args);
  pending_.push_back(pending);
  ComPtr<ICoreWebView2WebResourceRequest> request;
  const CustomScheme* scheme = nullptr;
  SchemeRequest plain;
  if (SUCCEEDED(args->get_Request(request.put())) && request) {
    plain = read_request(request.get());
    scheme = scheme_for_address(attributes_.schemes, plain.uri);
  }
  if (scheme == nullptr) {
    // Only the shell's addresses are filtered; one that is no scheme's
    // exact origin (a user name in it, say) is closed, never let through.
    settle(pending, closed_response());
  } else {
    auto answer = std::make_shared<ResourceAnswer>(this, pending);
    scheme->handler(std::move(plain),
                    [answer](const SchemeResponse& response) { answer->give(response); });
  }
  // Not settled while the handler ran: the engine waits for the answer, or,
  // when none can be set, until the web view goes.
  if (!pending->answered || pending->kept) pending->args->GetDeferral(pending->deferral.put());
}

void EngineWebView::settle(const std::shared_ptr<PendingResource>& pending,
                           const SchemeResponse& response) {
  pending->answered = true;
  if (!set_response(environment_.get(), pending->args.get(), response) &&
      !set_response(environment_.get(), pending->args.get(), closed_response())) {
    pending->kept = true;
    return;
  }
  if (pending->deferral) pending->deferral->Complete();
  std::erase(pending_, pending);
}

void EngineWebView::deliver_message(ICoreWebView2WebMessageReceivedEventArgs* args,
                                    PostingFrame frame,
                                    std::function<void(const std::wstring&)> run_script) const {
  PostedMessage message;
  LPWSTR text = nullptr;
  // A message that is no string arrives as its JSON.
  if (FAILED(args->TryGetWebMessageAsString(&text))) {
    text = nullptr;
    if (FAILED(args->get_WebMessageAsJson(&text))) text = nullptr;
  }
  // Each UTF-16 unit takes at least one byte: a text longer than the limit
  // is not copied.
  if (text != nullptr && wcslen(text) > attributes_.max_message_bytes) {
    CoTaskMemFree(text);
    message.too_large = true;
  } else {
    message.text = take_text(text);
  }
  text = nullptr;
  // The address of the document that posted, top-level or frame.
  if (SUCCEEDED(args->get_Source(&text))) message.source_url = take_text(text);
  message.frame = frame;
  // The engine's messages carry no reply: the answer is the core's script,
  // run in the document that posted.
  message.respond = [run = std::move(run_script),
                     answered = std::make_shared<bool>(false)](const MessageAnswer& answer) {
    if (*answered) return;
    *answered = true;
    run(to_wide(answer.script));
  };
  attributes_.on_message(std::move(message));
}

void EngineWebView::evaluate_script(std::string_view script) {
  if (webview_) webview_->ExecuteScript(to_wide(script).c_str(), nullptr);
}

std::string EngineWebView::url() const {
  LPWSTR source = nullptr;
  if (!webview_ || FAILED(webview_->get_Source(&source))) return {};
  return take_text(source);
}

void EngineWebView::fit(const RECT& client) {
  if (hwnd() != nullptr) {
    MoveWindow(hwnd(), client.left, client.top, client.right - client.left,
               client.bottom - client.top, TRUE);
  }
}

void EngineWebView::focus() {
  if (controller_ && !minimised_)
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void EngineWebView::notify_moved() {
  if (controller_) controller_->NotifyParentWindowPositionChanged();
}

void EngineWebView::minimise() {
  minimised_ = true;
  if (controller_) controller_->put_IsVisible(FALSE);
}

void EngineWebView::restore(const RECT& client) {
  const bool was_minimised = std::exchange(minimised_, false);
  fit(client);
  if (!was_minimised || !controller_) return;
  RECT bounds{};
  GetClientRect(hwnd(), &bounds);
  controller_->put_Bounds(bounds);
  controller_->put_IsVisible(TRUE);
  // Restored from the taskbar, the window was activated while minimised.
  if (GetActiveWindow() == GetAncestor(hwnd(), GA_ROOT)) focus();
}

LRESULT EngineWebView::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (controller_) {
        RECT bounds{};
        GetClientRect(hwnd(), &bounds);
        controller_->put_Bounds(bounds);
      }
      take_drop_registrations(hwnd());
      return 0;
    case WM_PARENTNOTIFY:
      // A window the engine made in the host later on.
      if (LOWORD(wparam) == WM_CREATE) take_drop_registrations(reinterpret_cast<HWND>(lparam));
      return 0;
    case kMakeAgain:
      recreate();
      return 0;
    default:
      return BaseWindow::handle_message(message, wparam, lparam);
  }
}

}  // namespace velmora::platform::win32::wv2

namespace velmora::platform {
void set_engine_answer_bound(std::chrono::milliseconds bound) {
  win32::wv2::answer_bound() = bound;
}

}  // namespace velmora::platform
