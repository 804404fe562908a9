// File drops on the web view are the shell's: the engine's own drop target
// is replaced, so neither the engine nor the page sees dropped files.
#include "platform/gtk/gtk_webview.h"

namespace velmora::platform::gtk {
namespace {

constexpr guint kUriListTarget = 1;

std::vector<std::string> paths_from(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return paths;
  for (gchar** uri = uris; *uri != nullptr; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  g_strfreev(uris);
  return paths;
}

// Position relative to the toplevel window under the cursor.
std::pair<double, double> window_position(GtkWidget* widget, gint x, gint y) {
  gint wx = x;
  gint wy = y;
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  gtk_widget_translate_coordinates(widget, toplevel, x, y, &wx, &wy);
  return {wx, wy};
}

}  // namespace

struct DropHandlers {
  static gboolean motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                         gpointer self) {
    auto* host = static_cast<GtkWebViewHost*>(self);
    auto [wx, wy] = window_position(widget, x, y);
    if (!host->drag_active_) {
      // The paths arrive with the data; ask for them once per drag.
      host->drag_active_ = true;
      host->drag_pending_enter_ = true;
      host->drag_position_ = {wx, wy};
      gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    } else if (!host->drag_pending_enter_) {
      host->report({DragEventKind::kOver, {}, wx, wy});
    }
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
  }

  static void leave(GtkWidget* /*widget*/, GdkDragContext* /*context*/, guint /*time*/,
                    gpointer self) {
    auto* host = static_cast<GtkWebViewHost*>(self);
    // GTK sends a leave right before a drop too; the drop reports the end.
    if (host->drag_dropping_) return;
    if (host->drag_active_) host->report({DragEventKind::kLeave, {}, 0, 0});
    host->drag_active_ = false;
  }

  static gboolean drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                       gpointer self) {
    auto* host = static_cast<GtkWebViewHost*>(self);
    host->drag_dropping_ = true;
    host->drag_position_ = window_position(widget, x, y);
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
  }

  static void data_received(GtkWidget* /*widget*/, GdkDragContext* context, gint /*x*/,
                            gint /*y*/, GtkSelectionData* data, guint /*info*/, guint time,
                            gpointer self) {
    auto* host = static_cast<GtkWebViewHost*>(self);
    auto [x, y] = host->drag_position_;
    if (host->drag_dropping_) {
      host->report({DragEventKind::kDrop, paths_from(data), x, y});
      host->drag_dropping_ = false;
      host->drag_active_ = false;
      host->drag_pending_enter_ = false;
      gtk_drag_finish(context, TRUE, FALSE, time);
    } else if (host->drag_pending_enter_) {
      host->drag_pending_enter_ = false;
      host->report({DragEventKind::kEnter, paths_from(data), x, y});
    }
    g_signal_stop_emission_by_name(host->web_view(), "drag-data-received");
  }
};

void GtkWebViewHost::report(const DragEvent& event) {
  if (attributes_.on_drag) attributes_.on_drag(event);
}

void GtkWebViewHost::take_over_file_drops() {
  GtkWidget* widget = GTK_WIDGET(view_);
  gtk_drag_dest_unset(widget);
  static const GtkTargetEntry kTargets[] = {
      {const_cast<gchar*>("text/uri-list"), 0, kUriListTarget}};
  gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), kTargets, 1, GDK_ACTION_COPY);
  // Connected handlers run before the web view's class handlers and stop
  // the emission by returning TRUE, so the engine never gets the drop.
  g_signal_connect(widget, "drag-motion", G_CALLBACK(DropHandlers::motion), this);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(DropHandlers::leave), this);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(DropHandlers::drop), this);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(DropHandlers::data_received), this);
}

}  // namespace velmora::platform::gtk
