// A test program: one window whose web view the GTK backend builds from the
// core's engine settings, for what the client itself cannot show a test.
//
//   webview_probe URL [SETTING=on|off]...
//
// SETTING names an engine setting to change from the core's value
// (context-menus, pinch-zoom). It prints one line per event on standard
// output, its fields apart by tabs:
//   ready                       the window exists
//   drag enter X Y PATH...      the backend's drag events, positions in the
//   drag over X Y               window
//   drag drop X Y PATH...
//   drag leave
//   pinched touchpad|touch      a pinch made in the process (SIGHUP: on a
//                               touchpad, SIGUSR2: with two fingers on a
//                               touch screen) has been delivered
// (The engine's JavaScript heap takes SIGUSR1 for itself.)
// X offers no touchpad or touch screen to a virtual display, so the pinch is
// made of GDK events handed to GTK's own dispatch, as the X11 backend would
// hand them over.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "shell/engine/engine_environment.h"
#include "shell/runtime/open_windows.h"
// Last: Xlib defines Status as a macro, so below it the project's type is
// written out as Expected<void>.
#include <gdk/gdkx.h>

namespace velmora::probe {
namespace {

constexpr char kTitle[] = "webview probe";
constexpr int kSteps = 20;
constexpr guint kStepMs = 50;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string describe(const platform::DragEvent& event) {
  static constexpr const char* kNames[] = {"enter", "over", "drop", "leave"};
  std::string line = std::string("drag\t") + kNames[static_cast<int>(event.kind)];
  if (event.kind != platform::DragEventKind::kLeave) {
    line += "\t" + std::to_string(static_cast<int>(event.x)) + "\t" +
            std::to_string(static_cast<int>(event.y));
  }
  for (const auto& path : event.paths) line += "\t" + path;
  return line;
}

GtkWidget* web_view_widget() {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    const gchar* title = gtk_window_get_title(window);
    if (title != nullptr && std::strcmp(title, kTitle) == 0) {
      found = gtk_bin_get_child(GTK_BIN(window));
    }
  }
  g_list_free(windows);
  return found;
}

// One pinch, spreading from scale 1 to 3 over kSteps events.
struct Pinch {
  bool touch = false;
  int step = 0;
  GdkDevice* touchscreen = nullptr;
};

GdkDevice* pointer() {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

// A touch-screen source device, as the X11 backend makes one for each
// touch screen that X reports.
GdkDevice* make_touchscreen() {
  GdkDisplay* display = gdk_display_get_default();
  return GDK_DEVICE(
      g_object_new(gdk_x11_device_xi2_get_type(), "name", "probe touch screen", "type",
                   GDK_DEVICE_TYPE_SLAVE, "input-source", GDK_SOURCE_TOUCHSCREEN, "input-mode",
                   GDK_MODE_SCREEN, "has-cursor", FALSE, "display", display, "device-manager",
                   gdk_display_get_device_manager(display), "device-id", 4242, nullptr));
}

void deliver(GdkEvent* event, GtkWidget* view, GdkDevice* source) {
  GdkWindow* window = gtk_widget_get_window(view);
  event->any.window = GDK_WINDOW(g_object_ref(window));
  event->any.send_event = FALSE;
  gdk_event_set_device(event, pointer());
  gdk_event_set_source_device(event, source);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void touchpad_step(GtkWidget* view, int step) {
  const double x = gtk_widget_get_allocated_width(view) / 2.0;
  const double y = gtk_widget_get_allocated_height(view) / 2.0;
  GdkEvent* event = gdk_event_new(GDK_TOUCHPAD_PINCH);
  event->touchpad_pinch.phase = step == 0        ? GDK_TOUCHPAD_GESTURE_PHASE_BEGIN
                                : step == kSteps ? GDK_TOUCHPAD_GESTURE_PHASE_END
                                                 : GDK_TOUCHPAD_GESTURE_PHASE_UPDATE;
  event->touchpad_pinch.time = GDK_CURRENT_TIME;
  event->touchpad_pinch.x = x;
  event->touchpad_pinch.y = y;
  event->touchpad_pinch.n_fingers = 2;
  event->touchpad_pinch.scale = 1.0 + 2.0 * step / kSteps;
  deliver(event, view, pointer());
}

void touch_step(GtkWidget* view, int step, GdkDevice* touchscreen) {
  const double x = gtk_widget_get_allocated_width(view) / 2.0;
  const double y = gtk_widget_get_allocated_height(view) / 2.0;
  const GdkEventType type = step == 0        ? GDK_TOUCH_BEGIN
                            : step == kSteps ? GDK_TOUCH_END
                                             : GDK_TOUCH_UPDATE;
  // Two fingers, 40 px apart at first, moving apart to 240 px.
  for (int finger = 1; finger <= 2; ++finger) {
    const double spread = 20.0 + 100.0 * step / kSteps;
    GdkEvent* event = gdk_event_new(type);
    event->touch.time = GDK_CURRENT_TIME;
    event->touch.x = x + (finger == 1 ? -spread : spread);
    event->touch.y = y;
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(view), &origin_x, &origin_y);
    event->touch.x_root = event->touch.x + origin_x;
    event->touch.y_root = event->touch.y + origin_y;
    event->touch.sequence = reinterpret_cast<GdkEventSequence*>(static_cast<gintptr>(finger));
    event->touch.emulating_pointer = finger == 1;
    deliver(event, view, touchscreen);
  }
}

gboolean pinch_step(gpointer data) {
  auto* pinch = static_cast<Pinch*>(data);
  GtkWidget* view = web_view_widget();
  if (view == nullptr) {
    say("error no web view to pinch");
    delete pinch;
    return G_SOURCE_REMOVE;
  }
  if (pinch->step <= kSteps) {
    if (pinch->touch) {
      touch_step(view, pinch->step, pinch->touchscreen);
    } else {
      touchpad_step(view, pinch->step);
    }
    ++pinch->step;
    return G_SOURCE_CONTINUE;
  }
  say(pinch->touch ? "pinched\ttouch" : "pinched\ttouchpad");
  delete pinch;
  return G_SOURCE_REMOVE;
}

gboolean start_pinch(gpointer touch) {
  static GdkDevice* touchscreen = make_touchscreen();
  auto* pinch = new Pinch{touch != nullptr, 0, touchscreen};
  g_timeout_add(kStepMs, pinch_step, pinch);
  return G_SOURCE_CONTINUE;
}

// "context-menus=off" and the like: the core's setting that it names, changed.
bool apply_override(std::string_view argument,
                    std::vector<platform::EngineSettingValue>& settings) {
  const auto equals = argument.find('=');
  if (equals == std::string_view::npos) return false;
  const auto name = argument.substr(0, equals);
  const auto value = argument.substr(equals + 1);
  platform::EngineSetting setting;
  if (name == "context-menus") {
    setting = platform::EngineSetting::kDefaultContextMenus;
  } else if (name == "pinch-zoom") {
    setting = platform::EngineSetting::kPinchZoom;
  } else {
    return false;
  }
  if (value != "on" && value != "off") return false;
  for (auto& entry : settings) {
    if (entry.setting == setting) entry.enabled = value == "on";
  }
  return true;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: webview_probe URL [context-menus|pinch-zoom=on|off]...\n", stderr);
    return 2;
  }
  platform::WebViewAttributes webview;
  webview.label = "main";
  webview.url = argv[1];
  webview.engine.language = "en-US";
  webview.engine.settings = engine::engine_settings({});
  for (int i = 2; i < argc; ++i) {
    if (!apply_override(argv[i], webview.engine.settings)) {
      std::fprintf(stderr, "webview_probe: unknown setting %s\n", argv[i]);
      return 2;
    }
  }
  webview.drag_drop_enabled = true;
  webview.on_drag = [](const platform::DragEvent& event) { say(describe(event)); };

  platform::WindowAttributes window;
  window.label = "main";
  window.title = kTitle;
  window.width = 1000;
  window.height = 700;
  window.center = true;

  auto backend = platform::gtk::make_backend();
  if (auto initialized = backend->initialize(); !initialized) {
    std::fprintf(stderr, "webview_probe: %s\n", initialized.error().message.c_str());
    return 1;
  }
  if (!backend->engine_runtime_available()) {
    std::fputs("webview_probe: the web engine is not available\n", stderr);
    return 1;
  }
  g_unix_signal_add(SIGHUP, start_pinch, nullptr);
  g_unix_signal_add(SIGUSR2, start_pinch, GINT_TO_POINTER(1));
  // Like the client, the probe never cancels the exit request.
  runtime::OpenWindows open_windows([] { return false; });
  platform::LoopHandlers handlers;
  handlers.on_ready = [&]() -> Expected<void> {
    auto created = backend->create_window(window, std::move(webview));
    if (!created) return Unexpected(created.error());
    open_windows.opened((*created)->label());
    say("ready");
    return {};
  };
  handlers.on_window_closed = [&open_windows](std::string_view label) {
    return open_windows.closed(label);
  };
  if (auto ran = backend->run(std::move(handlers)); !ran) {
    std::fprintf(stderr, "webview_probe: %s\n", ran.error().message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace velmora::probe

int main(int argc, char** argv) { return velmora::probe::run(argc, argv); }
