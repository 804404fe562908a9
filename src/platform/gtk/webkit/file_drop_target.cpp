#include "platform/gtk/webkit/file_drop_target.h"

namespace velmora::platform::gtk {
namespace {

constexpr guint kUriListTarget = 1;

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// The paths of a URI list that names local files only; none for an empty
// list or one with any other URI (a web address dragged from a browser).
std::optional<std::vector<std::string>> file_paths(GtkSelectionData* data) {
  gchar** uris = gtk_selection_data_get_uris(data);
  if (uris == nullptr) return std::nullopt;
  std::vector<std::string> paths;
  bool files_only = true;
  for (gchar** uri = uris; *uri != nullptr && files_only; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) {
      paths.emplace_back(path.get());
    } else {
      files_only = false;
    }
  }
  g_strfreev(uris);
  if (!files_only || paths.empty()) return std::nullopt;
  return paths;
}

// Position relative to the toplevel window under the cursor.
std::pair<double, double> window_position(GtkWidget* widget, gint x, gint y) {
  gint wx = x;
  gint wy = y;
  gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), x, y, &wx, &wy);
  return {wx, wy};
}

}  // namespace

FileDropTarget::FileDropTarget(GtkWidget* widget, Report report)
    : widget_(widget), report_(std::move(report)) {
  gtk_drag_dest_unset(widget_);
  static const GtkTargetEntry kTargets[] = {
      {const_cast<gchar*>("text/uri-list"), 0, kUriListTarget}};
  gtk_drag_dest_set(widget_, static_cast<GtkDestDefaults>(0), kTargets, 1, GDK_ACTION_COPY);
  // Connected handlers run before the web view's class handlers; those that
  // return TRUE, and the data handler that stops the emission, keep every
  // drag from the engine.
  g_signal_connect(widget_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(widget_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(widget_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(widget_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDropTarget::~FileDropTarget() {
  cancel_pending_leave();
  g_signal_handlers_disconnect_by_data(widget_, this);
}

gboolean FileDropTarget::on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                   guint time, gpointer self) {
  static_cast<FileDropTarget*>(self)->motion(context, window_position(widget, x, y), time);
  return TRUE;
}

void FileDropTarget::on_leave(GtkWidget* /*widget*/, GdkDragContext* context, guint /*time*/,
                              gpointer self) {
  static_cast<FileDropTarget*>(self)->leave(context);
}

gboolean FileDropTarget::on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 guint time, gpointer self) {
  static_cast<FileDropTarget*>(self)->drop(context, window_position(widget, x, y), time);
  return TRUE;
}

void FileDropTarget::on_data(GtkWidget* widget, GdkDragContext* context, gint /*x*/, gint /*y*/,
                             GtkSelectionData* selection, guint /*info*/, guint time,
                             gpointer self) {
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  static_cast<FileDropTarget*>(self)->data(context, selection, time);
}

void FileDropTarget::motion(GdkDragContext* context, std::pair<double, double> position,
                            guint time) {
  position_ = position;
  if (!is_current(context)) {
    // A new drag; one that left and has not been reported yet ends first.
    if (leave_source_ != 0) {
      cancel_pending_leave();
      report(DragEventKind::kLeave);
    }
    drag_.reset(static_cast<GdkDragContext*>(g_object_ref(context)));
    if (gtk_drag_dest_find_target(widget_, context, nullptr) == GDK_NONE) {
      stage_ = Stage::kRefused;
    } else {
      // Whether it is a list of files shows in its data; the answer to this
      // position waits for it.
      stage_ = Stage::kAsking;
      gtk_drag_get_data(widget_, context, uri_list(), time);
      return;
    }
  }
  // Back over the view before the leave was reported: the drag goes on.
  cancel_pending_leave();
  if (stage_ == Stage::kEntered) {
    report(DragEventKind::kOver);
    gdk_drag_status(context, GDK_ACTION_COPY, time);
  } else {
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  }
}

void FileDropTarget::leave(GdkDragContext* context) {
  if (!is_current(context)) return;
  if (stage_ != Stage::kEntered) {
    // Nothing was reported: the drag ends quietly, and data still on the
    // way for it is ignored.
    end_drag();
    return;
  }
  // GTK sends a leave right before a drop too; a drop in the same dispatch
  // takes it back.
  report_leave_soon();
}

void FileDropTarget::drop(GdkDragContext* context, std::pair<double, double> position, guint time) {
  if (!is_current(context) || stage_ != Stage::kEntered) {
    gtk_drag_finish(context, FALSE, FALSE, time);
    if (is_current(context)) end_drag();
    return;
  }
  cancel_pending_leave();
  stage_ = Stage::kDropping;
  position_ = position;
  gtk_drag_get_data(widget_, context, uri_list(), time);
}

void FileDropTarget::data(GdkDragContext* context, GtkSelectionData* selection, guint time) {
  if (!is_current(context)) return;
  auto paths = file_paths(selection);
  switch (stage_) {
    case Stage::kAsking:
      if (paths) {
        stage_ = Stage::kEntered;
        report(DragEventKind::kEnter, *std::move(paths));
        gdk_drag_status(context, GDK_ACTION_COPY, time);
      } else {
        stage_ = Stage::kRefused;
        gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
      }
      break;
    case Stage::kDropping:
      gtk_drag_finish(context, paths ? TRUE : FALSE, FALSE, time);
      // The drop's data is no longer a list of files: the drag left instead.
      report(paths ? DragEventKind::kDrop : DragEventKind::kLeave,
             paths ? *std::move(paths) : std::vector<std::string>{});
      end_drag();
      break;
    case Stage::kRefused:
    case Stage::kEntered:
      break;
  }
}

void FileDropTarget::end_drag() {
  cancel_pending_leave();
  drag_.reset();
  stage_ = Stage::kAsking;
}

void FileDropTarget::report_leave_soon() {
  if (leave_source_ != 0) return;
  leave_source_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* target = static_cast<FileDropTarget*>(self);
        target->leave_source_ = 0;
        target->end_drag();
        target->report(DragEventKind::kLeave);
        return G_SOURCE_REMOVE;
      },
      this);
}

void FileDropTarget::cancel_pending_leave() {
  if (leave_source_ == 0) return;
  g_source_remove(leave_source_);
  leave_source_ = 0;
}

void FileDropTarget::report(DragEventKind kind, std::vector<std::string> paths) {
  if (!report_) return;
  const bool positioned = kind != DragEventKind::kLeave;
  report_(DragEvent{kind, std::move(paths), positioned ? position_.first : 0,
                    positioned ? position_.second : 0});
}

}  // namespace velmora::platform::gtk
