// An in-memory backend for unit tests of the shell: it records what the
// shell asked for and lets a test script the platform's answers and events.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace velmora::platform::fake {

class FakeWebView final : public WebView {
 public:
  explicit FakeWebView(WebViewAttributes attributes) : attributes_(std::move(attributes)) {}
  const std::string& label() const override { return attributes_.label; }
  void evaluate_script(std::string_view script) override { evaluated.emplace_back(script); }
  std::string url() const override { return attributes_.url; }
  const WebViewAttributes& attributes() const { return attributes_; }

  std::vector<std::string> evaluated;

 private:
  WebViewAttributes attributes_;
};

class FakeWindow final : public Window {
 public:
  FakeWindow(WindowAttributes attributes, WebViewAttributes webview)
      : attributes_(std::move(attributes)),
        webview_(std::make_unique<FakeWebView>(std::move(webview))) {}
  const std::string& label() const override { return attributes_.label; }
  Status set_title(std::string_view title) override;
  WebView* webview() override { return webview_.get(); }

  const WindowAttributes& attributes() const { return attributes_; }
  FakeWebView* fake_webview() { return webview_.get(); }
  // What the page's window.close does: the web view goes, the window stays.
  void close_webview() { webview_.reset(); }

  std::vector<std::string> titles_set;
  std::optional<std::string> fail_set_title;  // the error set_title reports

 private:
  WindowAttributes attributes_;
  std::unique_ptr<FakeWebView> webview_;
};

class FakeOs final : public OsServices {
 public:
  Status random_bytes(std::span<std::uint8_t> out) override;
  std::optional<std::filesystem::path> local_app_data_folder() override { return app_data; }
  Status probe_folder_writable(const std::filesystem::path& folder) override;
  std::string ui_language() override { return language; }
  Status show_error_dialog(const ErrorDialog& dialog) override;
  Status open_url(std::string_view url, const std::optional<std::string>& with) override;
  Status open_path(std::string_view path, const std::optional<std::string>& with) override;
  Status reveal_items(const std::filesystem::path& folder,
                      const std::vector<std::filesystem::path>& items) override;
  void release_free_memory() override { ++memory_releases; }

  std::optional<std::filesystem::path> app_data;
  std::string language = "en_US.UTF-8";
  // Cycled through. Left empty, the bytes count on from where the previous
  // fake source stopped, so that, like the system's source, no two sources
  // of one process give the same bytes.
  std::vector<std::uint8_t> random_source;
  bool fail_random = false;
  // The system text the write probe fails with; none: every folder takes files.
  std::optional<std::string> unwritable_folder_text;
  std::vector<ErrorDialog> dialogs_shown;
  std::vector<std::string> opened;  // "url:<u> with:<w>", "path:...", "reveal:..."
  int memory_releases = 0;

 private:
  std::size_t random_position_ = 0;
};

// Events a test lets happen inside the loop, after the ready event.
using LoopScript = std::function<void(class FakeBackend&)>;

class FakeBackend final : public Backend {
 public:
  ~FakeBackend() override {
    if (before_destruction) before_destruction(*this);
  }
  Status initialize() override;
  bool engine_runtime_available() override { return runtime_available; }
  Expected<Window*> create_window(const WindowAttributes& window,
                                  WebViewAttributes webview) override;
  Window* find_window(std::string_view label) override;
  Status run(LoopHandlers handlers) override;
  OsServices& os() override { return os_; }
  CustomSchemeForm custom_scheme_form() const override { return scheme_form; }
  CustomSchemeForm scheme_form = CustomSchemeForm::kSchemeLocalhost;
  void call_later(std::chrono::milliseconds delay, std::function<void()> task) override {
    later_delays.push_back(delay);
    later_tasks_.push_back(std::move(task));
  }
  // Runs the tasks given to call_later so far, as if their delays had passed.
  void run_later_tasks() {
    auto due = std::exchange(later_tasks_, {});
    for (auto& task : due) task();
  }
  std::vector<std::chrono::milliseconds> later_delays;  // of each call_later, in order

  // Closes a window the way the user does and reports it; the loop ends
  // when the shell says so. Left running once every window is closed, it
  // would have nothing to serve, which run() reports as an error, since a
  // test cannot wait for it.
  void close_window(std::string_view label);

  FakeWindow* fake_window(std::string_view label);
  FakeOs& fake_os() { return os_; }

  bool runtime_available = true;
  std::optional<std::string> fail_initialize;
  std::optional<std::string> fail_create_window;
  // The user closes each window while its web view starts; its creation
  // then fails, as a web view without a window does.
  bool close_while_creating = false;
  LoopScript after_ready;  // runs once the ready event succeeded
  // Runs on each new window before the shell sees it.
  std::function<void(FakeWindow&)> after_window_created;
  // Lets a test read what happened once the shell is done with the backend.
  std::function<void(FakeBackend&)> before_destruction;
  // What happened, in order: "initialize", "window:<label>", "ready-done",
  // "closed:<label>", "loop-ended".
  std::vector<std::string> journal;

 private:
  FakeOs os_;
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  std::vector<std::function<void()>> later_tasks_;
  LoopHandlers handlers_;
  bool loop_ended_ = false;
};

}  // namespace velmora::platform::fake
