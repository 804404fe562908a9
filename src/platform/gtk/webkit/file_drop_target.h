// File drops on a web view are the shell's: the engine's own drop target is
// replaced, so neither the engine nor the page sees dropped files. Only
// lists of files are taken; every other drag is refused.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/platform.h"

namespace velmora::platform::gtk {

class FileDropTarget {
 public:
  using Report = std::function<void(const DragEvent&)>;
  FileDropTarget(GtkWidget* widget, Report report);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  enum class Stage : std::uint8_t {
    kAsking,    // the drag came in; its data is on the way
    kRefused,   // not a list of files
    kEntered,   // a list of files, reported as entered
    kDropping,  // dropped; the data is on the way
  };

  static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                            gpointer self);
  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                          gpointer self);
  static void on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                      GtkSelectionData* selection, guint info, guint time, gpointer self);

  void motion(GdkDragContext* context, std::pair<double, double> position, guint time);
  void leave(GdkDragContext* context);
  void drop(GdkDragContext* context, std::pair<double, double> position, guint time);
  void data(GdkDragContext* context, GtkSelectionData* selection, guint time);
  bool is_current(GdkDragContext* context) const { return drag_.get() == context; }
  void end_drag();
  void report_leave_soon();
  void cancel_pending_leave();
  void report(DragEventKind kind, std::vector<std::string> paths = {});

  GtkWidget* widget_;
  Report report_;
  GObjectPtr<GdkDragContext> drag_;  // the drag over the widget now, if any
  Stage stage_ = Stage::kAsking;
  std::pair<double, double> position_{0, 0};
  guint leave_source_ = 0;  // a leave that waits to see whether a drop follows
};

}  // namespace velmora::platform::gtk
