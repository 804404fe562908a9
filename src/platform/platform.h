// The narrow layer between the portable shell and one operating system plus
// web engine. Backends translate these calls into the platform's own and hold
// no rules of their own: every decision lives in the portable core, which
// hands the backend plain values.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"

namespace velmora::platform {

struct Header {
  std::string name;
  std::string value;
  friend bool operator==(const Header&, const Header&) = default;
};

// A request that a page made to one of the shell's custom schemes.
struct SchemeRequest {
  std::string method;
  std::string uri;
  std::vector<Header> headers;
  // The body, when the backend has it at hand.
  std::vector<std::uint8_t> body;
  // Or, when set, the backend has not read the body yet: this reads at most
  // `max_bytes` of it, on the main thread while the handler runs. A handler
  // that refuses a request first never pays for its body.
  std::function<std::vector<std::uint8_t>(std::size_t max_bytes)> read_body;
  // The body's size in bytes where the engine tells it without the body
  // being read; unset where it does not. What a held request keeps alive.
  std::optional<std::uint64_t> body_size;
};

struct SchemeResponse {
  std::uint16_t status = 200;
  std::vector<Header> headers;
  std::vector<std::uint8_t> body;
};

// Sends the one response to a custom-scheme request, on the main thread,
// while the handler runs or later; calls after the first do nothing. A
// request stays pending while its responder (any copy) lives; once the last
// copy is destroyed without a call, the request is released and the page
// sees it fail as a load, with no response.
using SchemeResponder = std::function<void(SchemeResponse)>;

// Handles a custom-scheme request on the main thread.
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;

// How the engine treats a custom scheme. Both off is the engine's own
// treatment of an unknown scheme.
struct SchemeSecurity {
  // Counts as a secure context: https pages use it without mixed-content
  // blocking.
  bool secure = false;
  // Pages of other origins may fetch from it under the CORS rules.
  bool cors_enabled = false;
};

struct CustomScheme {
  std::string name;  // a short lowercase word, e.g. "ipc"
  SchemeHandler handler;
  SchemeSecurity security;
  // The origin pages reach the scheme at, in this platform's form
  // (CustomSchemeForm): "ipc://localhost" or "http://ipc.localhost". An
  // engine that routes requests by address takes exactly this origin's
  // requests for the scheme.
  std::string origin;
};

// Which document of a web view posted a message, as far as the engine
// can tell.
enum class PostingFrame : std::uint8_t {
  kTopLevel,  // the top-level document
  kSubframe,  // a document in a frame
  kUnknown,   // the engine does not say
};

// The one answer to a posted message, given back to the document that
// posted it: a text its web-view layer hands to the bridge, or an error
// message its web-view layer writes to that document's console.
struct MessageAnswer {
  enum class Kind : std::uint8_t { kText, kConsoleError };
  Kind kind = Kind::kText;
  std::string text;
  // The same answer as a finished script that delivers it when run in the
  // posting document, for engines whose message API carries no answer back:
  // the backend runs it as it stands.
  std::string script;
};

// Sends the one answer to a posted message, on the main thread, while the
// handler runs or later; calls after the first do nothing. A message whose
// responder is destroyed uncalled gets no answer.
using MessageResponder = std::function<void(MessageAnswer)>;

// A text posted by a page through the message channel.
struct PostedMessage {
  std::string text;
  PostingFrame frame = PostingFrame::kUnknown;
  // The posting document's address as the engine reports it; for a
  // top-level document, at least the address of the document the web view
  // last committed.
  std::string source_url;
  MessageResponder respond;
  // Set, with `text` left empty, when the posted text is longer than the
  // web view's `max_message_bytes`: such a text is never copied.
  bool too_large = false;
};

// Constant RGBA pixels (straight alpha, rows top to bottom), not owned.
struct RgbaImageView {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Window attributes in logical pixels; the backend applies the display's
// scale factor.
struct WindowAttributes {
  std::string label;
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;  // applied only when y is present too
  std::optional<double> y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool visible_on_all_workspaces = false;
  std::optional<RgbaImageView> icon;
};

// Engine settings the core decides; a backend maps each to its engine's
// equivalent or documents in one place that it has none.
enum class EngineSetting : std::uint8_t {
  kStatusBar,
  kDefaultContextMenus,
  kZoomControl,
  kPinchZoom,
  kDevTools,
  kScript,
  kGeneralAutofill,
  kSwipeNavigation,
  kNonClientRegionSupport,
};

struct EngineSettingValue {
  EngineSetting setting;
  bool enabled;
};

// Whether media in pages may start playing without a user gesture.
enum class AutoplayPolicy : std::uint8_t {
  kEngineDefault,   // whatever the engine does by itself
  kAllow,           // media may start, with sound, without a gesture
  kRequireGesture,  // media starts only after a user gesture
};

// Everything the engine environment of one web view is created with.
struct EngineOptions {
  std::optional<std::filesystem::path> profile_folder;  // none: engine default
  std::string browser_arguments;                        // the engine's argument text
  std::string language;                                 // locale name, e.g. "de-DE"
  std::optional<std::string> user_agent;                // none: the engine's own
  std::optional<std::string> proxy_url;                 // none: no proxy
  bool private_mode = false;
  AutoplayPolicy autoplay = AutoplayPolicy::kEngineDefault;
  std::vector<EngineSettingValue> settings;
};

// One drag of files over a web view is reported as kEnter (with the paths),
// any number of kOver, and then either kDrop (with the paths) or kLeave,
// never both. Drags that carry anything but a list of files are refused and
// not reported.
enum class DragEventKind : std::uint8_t { kEnter, kOver, kDrop, kLeave };

// A file drag over a web view, positions relative to the window.
struct DragEvent {
  DragEventKind kind;
  std::vector<std::string> paths;  // enter and drop only
  double x = 0;
  double y = 0;
};

// What a page's request for a new window (window.open, a link that targets
// a new window) does.
enum class NewWindowPolicy : std::uint8_t {
  kEngineDefault,  // whatever the engine does by itself
  kOpenNothing,    // the request is taken and no window is given to it
};

// What a page's request to close its window (window.close) does.
enum class PageClosePolicy : std::uint8_t {
  kEngineDefault,  // whatever the engine does by itself
  kDropWebView,    // the web view goes; its window stays open, empty
};

// An engine process of a web view that ended or stopped responding.
enum class EngineProcessFailure : std::uint8_t {
  kBrowserExited,     // the engine's main process; the web view went with it
  kPageExited,        // the process that showed the page
  kPageUnresponsive,  // that process, hung
  kOther,             // frames, helpers, the GPU process
};

// What the backend does about an engine process failure.
enum class ProcessFailureAction : std::uint8_t {
  kNothing,
  kReload,  // reloads the page shown
  // A new web view in the same window, made as the first; where that
  // fails, the event loop ends with the failure.
  kMakeWebViewAgain,
};

struct ProcessFailureAnswer {
  ProcessFailureAction action = ProcessFailureAction::kNothing;
  std::string line;  // written to the standard error stream as it stands
};

struct WebViewAttributes {
  std::string label;
  std::string url;
  // Run in every document, top level and frames, before its own scripts.
  std::vector<std::string> document_start_scripts;
  // When named, a script world of the web view's own, apart from the
  // pages' (which cannot reach its values or replace its built-ins): its
  // scripts run in every document before the document's own, and the
  // message handler is offered there only, not to page scripts.
  std::string script_world;
  std::vector<std::string> world_scripts;
  std::vector<CustomScheme> schemes;
  // The name pages post texts to, where the engine names its message
  // handlers (WebKit: window.webkit.messageHandlers.<name>).
  std::string message_handler;
  std::function<void(PostedMessage)> on_message;
  // Posted texts longer than this many bytes arrive as `too_large` only.
  std::size_t max_message_bytes = SIZE_MAX;
  // Called when a new top-level document replaces the one shown; the old
  // document and its frames are gone.
  std::function<void()> on_document_change;
  NewWindowPolicy new_window = NewWindowPolicy::kEngineDefault;
  PageClosePolicy page_close = PageClosePolicy::kEngineDefault;
  EngineOptions engine;
  bool drag_drop_enabled = true;
  std::function<void(const DragEvent&)> on_drag;
  // Asked on the main thread when an engine process fails; `engine_kind`
  // is the engine's own number for it. Unset: nothing is done.
  std::function<ProcessFailureAnswer(EngineProcessFailure failure, std::int32_t engine_kind)>
      on_process_failed;
};

class WebView {
 public:
  virtual ~WebView() = default;
  virtual const std::string& label() const = 0;
  // Runs a script in the web view's top-level document.
  virtual void evaluate_script(std::string_view script) = 0;
  // The address of the document shown now.
  virtual std::string url() const = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual Status set_title(std::string_view title) = 0;
  // Null once the page closed its web view (window.close).
  virtual WebView* webview() = 0;
};

// Describes the one error dialog the client may show.
struct ErrorDialog {
  std::string title;
  std::string text;  // plain text, laid out as shown
  // Where `link_placeholder` stands in the text, a link to `link_url`.
  std::string link_placeholder;
  std::string link_url;
};

// Services of the operating system that the portable code needs.
class OsServices {
 public:
  virtual ~OsServices() = default;
  // Fills `out` from the system's cryptographic random source.
  virtual Status random_bytes(std::span<std::uint8_t> out) = 0;
  // The per-user local application-data folder, when it can be determined.
  virtual std::optional<std::filesystem::path> local_app_data_folder() = 0;
  // Creates a file in `folder` and removes it again; fails with the system's
  // text when the folder does not take new files (permissions, a read-only
  // file system), which holds for a privileged user as well.
  virtual Status probe_folder_writable(const std::filesystem::path& folder) = 0;
  // The locale name of the user's display language, e.g. "en-US".
  virtual std::string ui_language() = 0;
  // Shows the dialog modally and returns when the user dismissed it; the
  // link opens with the system's default handler.
  virtual Status show_error_dialog(const ErrorDialog& dialog) = 0;
  virtual Status open_url(std::string_view url, const std::optional<std::string>& with) = 0;
  virtual Status open_path(std::string_view path, const std::optional<std::string>& with) = 0;
  // Shows `items` selected in the file manager window of `folder`.
  virtual Status reveal_items(const std::filesystem::path& folder,
                              const std::vector<std::filesystem::path>& items) = 0;
  // Hands the heap's free memory back to the system, where the C library
  // keeps freed blocks for reuse instead.
  virtual void release_free_memory() = 0;
};

// How the engine addresses the shell's custom schemes from pages.
enum class CustomSchemeForm : std::uint8_t {
  kSchemeLocalhost,    // "<scheme>://localhost/path"
  kHttpLocalhostHost,  // "http://<scheme>.localhost/path" (https when asked)
};

// What the event loop does after a window closed, as the shell decides.
enum class AfterClose : std::uint8_t {
  kKeepServing,
  kEndLoop,  // the loop ends with success
};

// Callbacks from the event loop into the shell.
struct LoopHandlers {
  // The loop's first event. A failure ends the loop with that error.
  std::function<Status()> on_ready;
  // Called once a window the backend made has closed and is destroyed,
  // with its label, whatever closed it.
  std::function<AfterClose(std::string_view label)> on_window_closed;
};

// The event loop, the window system and the web engine of one platform.
class Backend {
 public:
  virtual ~Backend() = default;
  // Creates the event loop and the window system on the calling thread.
  virtual Status initialize() = 0;
  // Whether the web engine's runtime is installed.
  virtual bool engine_runtime_available() = 0;
  virtual Expected<Window*> create_window(const WindowAttributes& window,
                                          WebViewAttributes webview) = 0;
  virtual Window* find_window(std::string_view label) = 0;
  // Serves events until the loop ends. Returns the error that ended it, or
  // success once on_window_closed said to end it.
  virtual Status run(LoopHandlers handlers) = 0;
  virtual OsServices& os() = 0;
  virtual CustomSchemeForm custom_scheme_form() const = 0;
  // Runs `task` once on the loop's thread after `delay`, if the loop is
  // still serving events then (and the system granted a timer).
  virtual void call_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// The backend of the platform the program was built for; each backend
// folder defines it.
std::unique_ptr<Backend> make_native_backend();

// How long the Win32 backend waits for each answer of the engine while it
// makes a web view (60 s); past it, the making fails naming the step. Only
// a test build of the program shortens it, from its main.
void set_engine_answer_bound(std::chrono::milliseconds bound);

}  // namespace velmora::platform
