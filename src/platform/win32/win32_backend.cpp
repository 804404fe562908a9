#include "platform/win32/win32_backend.h"

#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/loop_window.h"
#include "platform/win32/os_services.h"
#include "platform/win32/runtime_detection.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_window.h"

namespace velmora::platform::win32 {
namespace {

class Win32Backend final : public Backend {
 public:
  ~Win32Backend() override {
    windows_.clear();
    closed_.clear();
    loop_window_.reset();
    if (ole_entered_) OleUninitialize();
    if (com_entered_) CoUninitialize();
  }

  Status initialize() override {
    // Before the first window, which keeps the awareness it was made with.
    declare_dpi_awareness();
    // The engine, the shell's dialogs and the file manager calls expect a
    // single-threaded apartment on the thread that runs the windows.
    const HRESULT entered =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(entered)) {
      return make_error("cannot enter a single-threaded COM apartment: " +
                        system_error_text(static_cast<DWORD>(entered)));
    }
    com_entered_ = true;
    // Drag and drop needs OLE on top of the apartment.
    if (const HRESULT ole = OleInitialize(nullptr); FAILED(ole)) {
      return make_error("cannot initialise OLE: " + system_error_text(static_cast<DWORD>(ole)));
    }
    ole_entered_ = true;
    loop_window_ = std::make_unique<LoopWindow>([this](LoopMessage message) {
      if (message == LoopMessage::kReady) on_ready();
    });
    return loop_window_->create();
  }

  bool engine_runtime_available() override { return engine_runtime_installed(); }

  Expected<Window*> create_window(const WindowAttributes& attributes,
                                  WebViewAttributes webview) override {
    auto window = Win32Window::create(
        attributes, [this, label = attributes.label] { on_window_destroyed(label); });
    if (!window) return Unexpected(window.error());
    if (!engine_) {
      auto loaded = load_engine();
      if (!loaded) return Unexpected(loaded.error());
      engine_ = *std::move(loaded);
    }
    // On screen at once, as the attributes say, while the engine starts.
    (*window)->show();
    // A web view the engine closed and that cannot be made again ends the
    // loop with that failure, as the core's start-up failures do.
    auto on_lost = [this, label = attributes.label](const Error& lost) {
      end_loop_with(Error{"cannot make the web view \"" + label +
                          "\" again after the engine closed it: " + lost.message});
    };
    if (auto attached = (*window)->attach(*engine_, std::move(webview), std::move(on_lost));
        !attached) {
      return make_error("cannot create the web view \"" + attributes.label +
                        "\": " + attached.error().message);
    }
    windows_.push_back(*std::move(window));
    return static_cast<Window*>(windows_.back().get());
  }

  Window* find_window(std::string_view label) override {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& window) { return window->label() == label; });
    return found == windows_.end() ? nullptr : found->get();
  }

  Status run(LoopHandlers handlers) override {
    handlers_ = std::move(handlers);
    if (auto posted = loop_window_->post(LoopMessage::kReady); !posted) return posted;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    windows_.clear();
    closed_.clear();
    return result_;
  }

  OsServices& os() override { return os_; }
  // WebView2 serves a custom scheme under a host of the http scheme.
  CustomSchemeForm custom_scheme_form() const override {
    return CustomSchemeForm::kHttpLocalhostHost;
  }

  // A timer the system refuses drops the task, as the interface allows.
  void call_later(std::chrono::milliseconds delay, std::function<void()> task) override {
    if (loop_window_) {
      (void)loop_window_->call_later(static_cast<UINT>(delay.count()), std::move(task));
    }
  }

 private:
  void on_ready() {
    if (auto ready = handlers_.on_ready(); !ready) end_loop_with(ready.error());
  }

  void end_loop_with(Error error) {
    if (!result_) return;  // the first failure is the one reported
    result_ = Unexpected(std::move(error));
    PostQuitMessage(0);
  }

  void on_window_destroyed(const std::string& label) {
    // Called from inside the window's own procedure: keep the object alive
    // until the loop is over.
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& window) { return window->label() == label; });
    if (found != windows_.end()) {
      closed_.push_back(std::move(*found));
      windows_.erase(found);
    }
    if (handlers_.on_window_closed(label) == AfterClose::kEndLoop) PostQuitMessage(0);
  }

  Win32OsServices os_;
  bool com_entered_ = false;
  bool ole_entered_ = false;
  std::optional<LoadedEngine> engine_;
  std::unique_ptr<LoopWindow> loop_window_;
  std::vector<std::unique_ptr<Win32Window>> windows_;
  std::vector<std::unique_ptr<Win32Window>> closed_;  // released after the loop
  LoopHandlers handlers_;
  Status result_;
};

}  // namespace

std::unique_ptr<Backend> make_backend() { return std::make_unique<Win32Backend>(); }

}  // namespace velmora::platform::win32

namespace velmora::platform {
std::unique_ptr<Backend> make_native_backend() { return win32::make_backend(); }
}  // namespace velmora::platform
