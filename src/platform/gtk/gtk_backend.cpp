/*
 * Runs the shell on GTK's main loop, with web views made by a separately loaded engine module.
 * engine_runtime_available has to succeed before create_window, because it is what loads the
 * engine. run() queues the ready event, serves the loop until a handler's answer or a failed ready
 * event quits it, and then drops the remaining windows. Closed windows move from windows_ to
 * closed_ and are released with the backend.
 */
#include "platform/gtk/gtk_backend.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/engine_loader.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/os_services.h"

namespace velmora::platform::gtk {
namespace {

class GtkBackend final : public Backend {
 public:
  ~GtkBackend() override {
    // Emptied by hand because handlers_ is declared after the windows and would otherwise be
    // destroyed before them, while their destroy callback uses it.
    windows_.clear();
    closed_.clear();
  }

  Status initialize() override {
    if (!gtk_init_check(nullptr, nullptr)) {
      return make_error("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    return {};
  }

  // Installed means: the engine module and the engine library it links
  // load, and the engine's helper programs are there.
  bool engine_runtime_available() override {
    // A loaded engine is kept for later calls; after a failed load engine_ stays null, so the next
    // call tries again.
    if (!engine_) {
      auto loaded = load_web_engine();
      if (!loaded) return false;
      engine_ = *std::move(loaded);
    }
    return engine_->helpers_present();
  }

  Expected<Window*> create_window(const WindowAttributes& attributes,
                                  WebViewAttributes webview) override {
    if (!engine_) return make_error("the web engine is not loaded");
    // The label is captured by value, as the callback can run long after `attributes` is gone.
    auto window = std::make_unique<GtkWindowHost>(
        attributes, [this, label = attributes.label] { on_window_destroyed(label); });
    // Stays valid when `window` is moved into the list below, since moving a unique_ptr does not
    // move the object it owns.
    GtkWindowHost* host = window.get();
    window->attach(engine_->create_web_view(std::move(webview), GTK_CONTAINER(window->gtk_window()),
                                            [host] { host->drop_webview_soon(); }));
    // Comes after attach, so that the web view is among the children shown.
    if (attributes.visible) gtk_widget_show_all(GTK_WIDGET(window->gtk_window()));
    windows_.push_back(std::move(window));
    return static_cast<Window*>(windows_.back().get());
  }

  Window* find_window(std::string_view label) override {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& window) { return window->label() == label; });
    return found == windows_.end() ? nullptr : found->get();
  }

  Status run(LoopHandlers handlers) override {
    handlers_ = std::move(handlers);
    // The ready event is the loop's first event.
    g_idle_add_once(
        [](gpointer self) {
          auto* backend = static_cast<GtkBackend*>(self);
          if (auto ready = backend->handlers_.on_ready(); !ready) {
            // Kept for run() to return, as an idle callback has no way to hand back a status.
            backend->result_ = ready;
            gtk_main_quit();
          }
        },
        this);
    gtk_main();
    windows_.clear();
    return result_;
  }

  OsServices& os() override { return os_; }
  // WebKitGTK reaches a custom scheme under its own name.
  CustomSchemeForm custom_scheme_form() const override {
    return CustomSchemeForm::kSchemeLocalhost;
  }

  void call_later(std::chrono::milliseconds delay, std::function<void()> task) override {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          // Makes the timer fire once; removing the source also calls the function below that
          // deletes the heap copy of the task.
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

 private:
  void on_window_destroyed(const std::string& label) {
    // Destroyed by GTK: forget it without destroying it again.
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& window) { return window->label() == label; });
    if (found != windows_.end()) {
      // Kept alive rather than destroyed, because this call comes from the window's own callback.
      closed_.push_back(std::move(*found));
      windows_.erase(found);
    }
    // Called after the lists are updated, so the shell no longer finds the closed window by its
    // label.
    if (handlers_.on_window_closed(label) == AfterClose::kEndLoop) gtk_main_quit();
  }

  GtkOsServices os_;
  // Declared before the windows: their web views go before the engine.
  std::unique_ptr<WebEngine> engine_;
  std::vector<std::unique_ptr<GtkWindowHost>> windows_;
  std::vector<std::unique_ptr<GtkWindowHost>> closed_;  // released after the loop
  LoopHandlers handlers_;
  // Stays at its default value unless the ready event fails.
  Status result_;
};

}  // namespace

std::unique_ptr<Backend> make_backend() { return std::make_unique<GtkBackend>(); }

}  // namespace velmora::platform::gtk

namespace velmora::platform {
std::unique_ptr<Backend> make_native_backend() { return gtk::make_backend(); }
}  // namespace velmora::platform
