// A platform backend whose "engine" is a browser that a test drives: the
// shell's custom schemes are answered as real HTTP on a loopback port, to
// which the browser's host-resolver rules send "<scheme>.localhost"; the
// scripts, posted messages and script runs travel over the driver link.
// Like every backend it only translates: the program's own start-up, page
// bridge, asset server and request gate decide every answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver_link.h"
#include "http_exchange.h"
#include "platform/platform.h"

namespace velmora::chromium_host {

class LoopbackWindow;

class LoopbackOs final : public platform::OsServices {
 public:
  explicit LoopbackOs(std::filesystem::path app_data) : app_data_(std::move(app_data)) {}
  Status random_bytes(std::span<std::uint8_t> out) override;
  std::optional<std::filesystem::path> local_app_data_folder() override { return app_data_; }
  // The browser under test keeps its own profile; nothing is written here.
  Status probe_folder_writable(const std::filesystem::path& /*folder*/) override { return {}; }
  std::string ui_language() override { return "en_US.UTF-8"; }
  Status show_error_dialog(const platform::ErrorDialog& dialog) override;
  Status open_url(std::string_view url, const std::optional<std::string>& with) override;
  Status open_path(std::string_view path, const std::optional<std::string>& with) override;
  Status reveal_items(const std::filesystem::path& folder,
                      const std::vector<std::filesystem::path>& items) override;
  // The test host's memory is nobody's concern.
  void release_free_memory() override {}

 private:
  std::filesystem::path app_data_;
};

class LoopbackBackend final : public platform::Backend {
 public:
  // `port` 0 takes any free one; the ready event names it.
  LoopbackBackend(std::uint16_t port, std::filesystem::path app_data);
  ~LoopbackBackend() override;

  Status initialize() override;
  bool engine_runtime_available() override { return true; }
  Expected<platform::Window*> create_window(const platform::WindowAttributes& window,
                                            platform::WebViewAttributes webview) override;
  platform::Window* find_window(std::string_view label) override;
  // Serves until the driver closes the window or its link.
  Status run(platform::LoopHandlers handlers) override;
  platform::OsServices& os() override { return os_; }
  platform::CustomSchemeForm custom_scheme_form() const override {
    return platform::CustomSchemeForm::kHttpLocalhostHost;
  }
  void call_later(std::chrono::milliseconds delay, std::function<void()> task) override {
    later_.push_back({std::chrono::steady_clock::now() + delay, std::move(task)});
  }

 private:
  struct Connection;
  struct LaterTask {
    std::chrono::steady_clock::time_point due;
    std::function<void()> task;
  };

  // Milliseconds until the first task given to call_later is due; -1: none.
  int poll_timeout() const;
  void run_due_tasks();

  void accept_connection();
  // Reads from one connection; true while it stays in the poll set.
  bool read_connection(Connection& connection);
  void serve(int fd, HttpRequest request);
  // False once the driver asked for the end.
  bool read_driver();
  void obey(const nlohmann::json& command);

  std::shared_ptr<DriverLink> link_ = std::make_shared<DriverLink>();
  LoopbackOs os_;
  std::uint16_t port_;
  int listener_ = -1;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::unique_ptr<LoopbackWindow> window_;
  std::uint64_t exchanges_ = 0;  // requests served so far
  std::vector<LaterTask> later_;
  bool closing_ = false;
};

}  // namespace velmora::chromium_host
