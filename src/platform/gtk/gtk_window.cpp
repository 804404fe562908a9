/*
 * Creates a top-level GTK window from plain attributes and owns the web view inside it. The window
 * can end in two ways: GTK destroys it and on_destroy clears the state and tells the owner, or the
 * host is deleted and destroys the window itself without that callback. In both, the web view goes
 * before the window's children do. A web view that has to go during one of its own signals is
 * dropped from an idle callback.
 */
#include "platform/gtk/gtk_window.h"

#include <cmath>

#include "platform/gtk/gobject_ptr.h"

namespace velmora::platform::gtk {
namespace {

// Rounds to the nearest whole number, halves away from zero: 800.5 becomes 801.
int to_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

void apply_icon(GtkWindow* window, const RgbaImageView& icon) {
  // Four bytes per pixel with no row padding: a 32 by 32 icon needs 4096 bytes. On any other size
  // the window keeps its default icon, since GTK would read by the given dimensions.
  if (icon.pixels.size() != std::size_t{icon.width} * icon.height * 4) return;
  // The pixels are constant data of the program; the pixbuf only borrows them.
  GObjectPtr<GdkPixbuf> pixbuf = adopt(gdk_pixbuf_new_from_data(
      icon.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

// GTK takes limits in pairs, so a missing half gets a value that limits nothing: 0 for a minimum,
// G_MAXINT for a maximum. With only max_width 1200, the height stays unlimited.
void apply_size_limits(GtkWindow* window, const WindowAttributes& attributes) {
  GdkGeometry geometry{};
  int hints = 0;
  if (attributes.min_width || attributes.min_height) {
    geometry.min_width = to_pixels(attributes.min_width.value_or(0));
    geometry.min_height = to_pixels(attributes.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (attributes.max_width || attributes.max_height) {
    geometry.max_width = attributes.max_width ? to_pixels(*attributes.max_width) : G_MAXINT;
    geometry.max_height = attributes.max_height ? to_pixels(*attributes.max_height) : G_MAXINT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
}

}  // namespace

GtkWindowHost::GtkWindowHost(const WindowAttributes& attributes, std::function<void()> on_destroyed)
    : label_(attributes.label), on_destroyed_(std::move(on_destroyed)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, attributes.title.c_str());
  // GTK sizes are logical pixels; the toolkit applies the display's scale.
  gtk_window_set_default_size(window_, to_pixels(attributes.width), to_pixels(attributes.height));
  apply_size_limits(window_, attributes);
  gtk_window_set_resizable(window_, attributes.resizable);
  gtk_window_set_decorated(window_, attributes.decorations);
  gtk_window_set_deletable(window_, attributes.closable);
  gtk_window_set_skip_taskbar_hint(window_, attributes.skip_taskbar);
  gtk_window_set_keep_above(window_, attributes.always_on_top);
  gtk_window_set_keep_below(window_, attributes.always_on_bottom);
  gtk_window_set_accept_focus(window_, attributes.focusable);
  gtk_window_set_focus_on_map(window_, attributes.focus);
  if (attributes.visible_on_all_workspaces) gtk_window_stick(window_);
  // A position needs both coordinates; with only one of them set, the window is centred if that
  // was asked for, or else placed by the window manager.
  if (attributes.x && attributes.y) {
    gtk_window_move(window_, to_pixels(*attributes.x), to_pixels(*attributes.y));
  } else if (attributes.center) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  if (attributes.maximized) gtk_window_maximize(window_);
  if (attributes.fullscreen) gtk_window_fullscreen(window_);
  if (attributes.icon) apply_icon(window_, *attributes.icon);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

GtkWindowHost::~GtkWindowHost() {
  // The idle callback holds a plain pointer to this host and must not outlive it.
  if (drop_source_ != 0) g_source_remove(drop_source_);
  if (window_ != nullptr) {
    // Disconnected first, so destroying the window below does not run on_destroy and its callback.
    g_signal_handlers_disconnect_by_data(window_, this);
    // Destroying the window would destroy the view's widget too, so the web view is released while
    // its widget still exists.
    webview_.reset();
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void GtkWindowHost::on_destroy(GtkWidget* /*widget*/, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  // Cleared first, so set_title reports an error from now on and the destructor does not destroy
  // the window again.
  host->window_ = nullptr;
  // Connected handlers run before GTK destroys the window's children, so the view's widget is
  // still alive here.
  host->webview_.reset();
  if (host->on_destroyed_) host->on_destroyed_();
}

Status GtkWindowHost::set_title(std::string_view title) {
  if (window_ == nullptr) return make_error("the window \"" + label_ + "\" no longer exists");
  gtk_window_set_title(window_, std::string(title).c_str());
  return {};
}

WebView* GtkWindowHost::webview() { return webview_.get(); }

void GtkWindowHost::attach(std::unique_ptr<WebView> webview) { webview_ = std::move(webview); }

void GtkWindowHost::drop_webview() { webview_.reset(); }

void GtkWindowHost::drop_webview_soon() {
  // Destroying the web view from inside its own signal is unsafe.
  if (drop_source_ != 0) return;
  drop_source_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* host = static_cast<GtkWindowHost*>(self);
        // Returning G_SOURCE_REMOVE ends the source, so its id is cleared; the destructor would
        // otherwise remove a source that no longer exists.
        host->drop_source_ = 0;
        host->drop_webview();
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace velmora::platform::gtk
