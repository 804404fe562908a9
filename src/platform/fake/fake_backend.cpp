/*
 * Plays the platform for tests: calls are recorded in public lists and the journal, and the fail_
 * members make chosen calls return errors. run() stores the handlers, delivers the ready event,
 * lets the test's script act and then closes the remaining windows one by one. A close reaches the
 * shell through on_window_closed, whose answer sets loop_ended_, and run() succeeds only if that
 * flag was set.
 */
#include "platform/fake/fake_backend.h"

#include <algorithm>

#include "support/text/path_text.h"

namespace velmora::platform::fake {

Status FakeWindow::set_title(std::string_view title) {
  if (fail_set_title) return make_error(*fail_set_title);
  titles_set.emplace_back(title);
  return {};
}

namespace {
// Shared by all FakeOs objects of the process, so a second one continues the count instead of
// repeating the first one's bytes.
std::size_t shared_random_position = 0;  // where the next unscripted source starts
}  // namespace

Status FakeOs::random_bytes(std::span<std::uint8_t> out) {
  if (fail_random) return make_error("the random source is unavailable");
  for (auto& byte : out) {
    if (random_source.empty()) {
      // The cast keeps the low eight bits, so the sequence runs 0 to 255 and then starts over.
      byte = static_cast<std::uint8_t>(shared_random_position++);
    } else {
      // The position outlives the call: with the source {7, 8}, a request for three bytes gives 7,
      // 8, 7 and the next request starts at 8.
      byte = random_source[random_position_++ % random_source.size()];
    }
  }
  return {};
}

Status FakeOs::probe_folder_writable(const std::filesystem::path& /*folder*/) {
  if (unwritable_folder_text) return make_error(*unwritable_folder_text);
  return {};
}

Status FakeOs::show_error_dialog(const ErrorDialog& dialog) {
  dialogs_shown.push_back(dialog);
  return {};
}

Status FakeOs::open_url(std::string_view url, const std::optional<std::string>& with) {
  opened.push_back("url:" + std::string(url) + " with:" + with.value_or(""));
  return {};
}

Status FakeOs::open_path(std::string_view path, const std::optional<std::string>& with) {
  opened.push_back("path:" + std::string(path) + " with:" + with.value_or(""));
  return {};
}

Status FakeOs::reveal_items(const std::filesystem::path& folder,
                            const std::vector<std::filesystem::path>& items) {
  std::string entry = "reveal:" + text::path_to_utf8(folder);
  for (const auto& item : items) entry += " " + text::path_to_utf8(item);
  opened.push_back(entry);
  return {};
}

Status FakeBackend::initialize() {
  // Journalled before the failure check, so a failed start is recorded too.
  journal.emplace_back("initialize");
  if (fail_initialize) return make_error(*fail_initialize);
  return {};
}

Expected<Window*> FakeBackend::create_window(const WindowAttributes& window,
                                             WebViewAttributes webview) {
  if (fail_create_window) return make_error(*fail_create_window);
  journal.push_back("window:" + window.label);
  if (close_while_creating) {
    journal.push_back("closed:" + window.label);
    // The window never enters windows_, so the shell cannot find it by label while it handles this
    // close. handlers_ is set by run(), so this path is meant for windows created inside the loop.
    if (handlers_.on_window_closed(window.label) == AfterClose::kEndLoop) loop_ended_ = true;
    return make_error("the window \"" + window.label + "\" was closed while starting");
  }
  windows_.push_back(std::make_unique<FakeWindow>(window, std::move(webview)));
  // Runs after the window is stored, so the hook can already look it up by its label.
  if (after_window_created) after_window_created(*windows_.back());
  return windows_.back().get();
}

Window* FakeBackend::find_window(std::string_view label) { return fake_window(label); }

FakeWindow* FakeBackend::fake_window(std::string_view label) {
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const auto& window) { return window->label() == label; });
  return found == windows_.end() ? nullptr : found->get();
}

Status FakeBackend::run(LoopHandlers handlers) {
  handlers_ = std::move(handlers);
  journal.emplace_back("ready");
  // A failed ready event ends the run at once: "ready-done" is not journalled, after_ready does
  // not run, and windows already created stay in windows_.
  if (auto ready = handlers_.on_ready(); !ready) return ready;
  journal.emplace_back("ready-done");
  if (after_ready) after_ready(*this);
  // A loop with windows left would run on; the fake ends it here so that a
  // test without a close sees the same as a test that closes everything.
  while (!windows_.empty() && !loop_ended_) close_window(windows_.front()->label());
  if (!loop_ended_) return make_error("no window is left and the loop was not ended");
  journal.emplace_back("loop-ended");
  return {};
}

void FakeBackend::close_window(std::string_view label) {
  auto found = std::find_if(windows_.begin(), windows_.end(),
                            [&](const auto& window) { return window->label() == label; });
  // An unknown label, such as that of a window closed earlier, is ignored and reports nothing to
  // the shell.
  if (found == windows_.end()) return;
  // `label` may be the closed window's own, which the erase frees.
  const std::string closed(label);
  journal.push_back("closed:" + closed);
  // Erased before the shell is told, so find_window no longer returns the window while the handler
  // runs.
  windows_.erase(found);
  if (handlers_.on_window_closed(closed) == AfterClose::kEndLoop) loop_ended_ = true;
}

}  // namespace velmora::platform::fake
