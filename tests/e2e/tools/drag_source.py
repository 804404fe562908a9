#!/usr/bin/python3
"""A small GTK window that offers files as a drag source, the way a file manager does.

    drag_source.py FILE...        files, as text/uri-list
    drag_source.py --uri URI...   any URIs (web addresses, say), as text/uri-list
    drag_source.py --text TEXT    plain text only, as text/plain

It shows a 200 x 200 window at the screen's top-left and prints one line per
event on standard output, flushed at once:

  ready X Y      the window is mapped; (X, Y) is its centre in root coordinates
  data           a drop target asked for the data
  end ACTION     the drag ended; ACTION is the action the target took, or "none"
  failed REASON  the drag failed (e.g. "no-target", "user-cancelled")

The test drives the pointer with xdotool: press on this window, move onto the
target, release. GTK starts the drag once the pointer has moved past its
threshold while the button is held, and speaks XDND with the window below.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

URI_LIST = 0
TEXT = 1


def say(*words):
    print(*words, flush=True)


def main(kind, items):
    if kind == "files":
        uris = [GLib.filename_to_uri(path, None) for path in items]
    else:
        uris = list(items)
    if kind == "text":
        target = Gtk.TargetEntry.new("text/plain", 0, TEXT)
    else:
        target = Gtk.TargetEntry.new("text/uri-list", 0, URI_LIST)
    window = Gtk.Window(title="drag source")
    window.set_default_size(200, 200)
    window.move(0, 0)
    box = Gtk.EventBox()
    box.add(Gtk.Label(label="drag me"))
    window.add(box)
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                        [target],
                        Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK)

    def on_data_get(_widget, _context, data, info, _time):
        if info == TEXT:
            data.set_text(" ".join(items), -1)
        else:
            data.set_uris(uris)
        say("data")

    def on_end(_widget, context):
        action = context.get_selected_action()
        say("end", action.value_nicks[0] if action else "none")

    def on_failed(_widget, _context, result):
        say("failed", result.value_nick)
        return True  # no "snap back" animation

    def on_mapped(*_args):
        # Ask once the window manager has placed the window.
        GLib.timeout_add(200, report_position)
        return False

    def report_position():
        origin = box.get_window().get_origin()
        allocation = box.get_allocation()
        say("ready", origin.x + allocation.width // 2, origin.y + allocation.height // 2)
        return False

    box.connect("drag-data-get", on_data_get)
    box.connect("drag-end", on_end)
    box.connect("drag-failed", on_failed)
    window.connect("map-event", on_mapped)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    args = sys.argv[1:]
    kind = "files"
    if args and args[0] in ("--uri", "--text"):
        kind = args.pop(0)[2:]
    if not args:
        sys.exit(__doc__)
    main(kind, args)
