// One web view of the engine, hosted in a child window that fills its
// top-level window's client area. Everything it is made with comes from
// the core through WebViewAttributes; this class only maps those values
// onto the engine's calls.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/base_window.h"
#include "platform/win32/runtime_detection.h"
#include "platform/win32/webview2/com.h"
#include "platform/win32/webview2/webview2.h"

namespace velmora::platform::win32::wv2 {

class FileDropTarget;
class ResourceAnswer;
struct PendingResource;

class EngineWebView final : public WebView, private BaseWindow {
 public:
  // Creates the host window in `parent`, then the environment, the
  // controller and the web view, waiting for each while the thread's window
  // messages keep flowing. A failure names the step that failed.
  // `on_page_close` runs when the page asks to close its window and the
  // core drops the web view then; it must not destroy this object at once.
  // `on_lost` runs when the web view, closed by the engine, cannot be made
  // again; the window is empty from then on.
  // Each wait for the engine ends after engine_answer_bound() without an
  // answer, naming the step.
  static Expected<std::unique_ptr<EngineWebView>> create(const LoadedEngine& engine, HWND parent,
                                                         WebViewAttributes attributes,
                                                         std::function<void()> on_page_close,
                                                         std::function<void(Error)> on_lost);
  ~EngineWebView() override;

  const std::string& label() const override { return attributes_.label; }
  void evaluate_script(std::string_view script) override;
  std::string url() const override;

  // Fits the host window, and with it the web view, to `client`.
  void fit(const RECT& client);
  // Hands the keyboard focus to the page, to the element that had it last.
  void focus();
  // The top-level window moved: the engine places its pop-ups (a <select>'s
  // list, say) from where it believes the window is.
  void notify_moved();
  // Minimised: the engine stops drawing and keeps its bounds. Restored: the
  // bounds of `client` first, then drawing again, and the keyboard focus
  // when the window is the active one.
  void minimise();
  void restore(const RECT& client);

 private:
  friend class ResourceAnswer;
  EngineWebView(LoadedEngine engine, WebViewAttributes attributes,
                std::function<void()> on_page_close, std::function<void(Error)> on_lost);
  // Every step from the environment to the navigation, in the host window.
  Status start();
  // Lets go of the engine's objects, the host window staying.
  void release_engine();
  Status create_environment();
  Status create_controller();
  Status apply_settings();
  Status add_scripts();
  Status connect_events();
  Status take_file_drops();
  Status watch_processes();
  // `top` and every window in it; then one window.
  void take_drop_registrations(HWND top);
  void take_drop_registration(HWND window);
  void on_process_failed(ICoreWebView2ProcessFailedEventArgs* args);
  void recreate();
  Status watch_frames();
  void take_frame(ICoreWebView2FrameCreatedEventArgs* args);
  void answer_resource(ICoreWebView2WebResourceRequestedEventArgs* args);
  // Gives `response`, or where it cannot be set a bare 500, or where none
  // can be set keeps the request waiting; never releases it to the network.
  void settle(const std::shared_ptr<PendingResource>& pending, const SchemeResponse& response);
  // `run_script` runs a script in the document that posted.
  void deliver_message(ICoreWebView2WebMessageReceivedEventArgs* args, PostingFrame frame,
                       std::function<void(const std::wstring&)> run_script) const;
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam) override;

  LoadedEngine engine_;
  WebViewAttributes attributes_;
  std::function<void()> on_page_close_;
  std::function<void(Error)> on_lost_;
  bool minimised_ = false;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  // Requests whose answer comes later, or never; released with the view.
  std::vector<std::shared_ptr<PendingResource>> pending_;
  std::vector<HWND> drop_windows_;
  ComPtr<FileDropTarget> file_drops_;
};

}  // namespace velmora::platform::win32::wv2
