"""Looking at and acting on top-level windows with xdotool, xwininfo and xprop."""

import re
from dataclasses import dataclass

from . import procs


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)


class Windows:
    """Window helpers bound to one Display."""

    def __init__(self, display):
        self.display = display

    def of_process(self, pid):
        """Ids of the visible windows that the process with this pid owns (_NET_WM_PID)."""
        out = self.display.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
        return [int(line) for line in out.split()]

    def named(self, name):
        """Ids of the visible windows whose title is exactly name."""
        out = self.display.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(name)}$"],
                               check=False)
        return [int(line) for line in out.split()]

    def wait_for_window(self, pid, timeout=60.0):
        """The one visible window of the process, once it is mapped; None at the limit."""
        found = procs.wait_until(lambda: self.of_process(pid), timeout, interval=0.2)
        return found[0] if found else None

    def is_viewable(self, window):
        """True while the window exists and is mapped."""
        return "IsViewable" in self.display.run(["xwininfo", "-id", str(window)], check=False)

    def title(self, window):
        return self.display.run(["xdotool", "getwindowname", str(window)]).rstrip("\n")

    def client_rect(self, window):
        """The window's client area in screen pixels (the frame is not included)."""
        info = self.display.run(["xwininfo", "-id", str(window)])
        return Rect(*(_field(info, name) for name in
                      ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")))

    def screen_size(self):
        info = self.display.run(["xwininfo", "-root"])
        return (_field(info, "Width"), _field(info, "Height"))

    def size_hints(self, window):
        """WM_NORMAL_HINTS as {"minimum": (w, h), "maximum": (w, h), ...} where present."""
        out = self.display.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"])
        hints = {}
        for kind, w, h in re.findall(r"program specified (\w+) size: (\d+) by (\d+)", out):
            hints[kind] = (int(w), int(h))
        return hints

    def frame_extents(self, window):
        """(left, right, top, bottom) of the window manager's frame, or zeros."""
        out = self.display.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], check=False)
        numbers = [int(n) for n in re.findall(r"\d+", out.partition("=")[2])]
        return tuple(numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def request_size(self, window, width, height):
        """Asks for a new size the way a program would; the window manager may refuse."""
        self.display.run(["xdotool", "windowsize", str(window), str(width), str(height)])

    def wait_for_settled_rect(self, window, timeout=10.0, quiet_reads=5):
        """The client rect once it has stopped changing for a few reads in a row."""
        history = []

        def settled():
            history.append(self.client_rect(window))
            return history[-quiet_reads:] == [history[-1]] * quiet_reads and history[-1]

        return procs.wait_until(settled, timeout, interval=0.1) or history[-1]

    def has_content(self, window, path):
        """Saves a picture of the screen to path and tells whether the window's
        client area shows anything but one flat colour."""
        self.display.screenshot(path)
        rect = self.client_rect(window)
        spread = self.display.run(["convert", str(path), "-crop",
                                   f"{rect.width}x{rect.height}+{rect.x}+{rect.y}",
                                   "-format", "%[fx:standard_deviation]", "info:"])
        return float(spread) > 0.001

    def wait_for_content(self, window, path, timeout=30.0, shown=True):
        """Waits until the window's client area shows something (or, with shown=False,
        only one flat colour); returns whether it did. The last picture is at path."""
        return bool(procs.wait_until(lambda: self.has_content(window, path) == shown,
                                     timeout, interval=0.5))

    def close(self, window, timeout=30.0):
        """A user's close: activate the window and press Alt+F4, which openbox turns
        into a WM_DELETE_WINDOW request (the window is asked, not destroyed).

        Pressed again while the window is still shown a few seconds later: a key
        can land before the window manager has given the window the focus.
        Returns whether the window went away within timeout.
        """
        def press_and_wait():
            if not self.is_viewable(window):
                return True
            activated = self.display.run(["xdotool", "windowactivate", "--sync", str(window)],
                                         check=False, ok_codes=(0,))
            if activated is not None:
                self.display.run(["xdotool", "key", "--clearmodifiers", "alt+F4"])
            return procs.wait_until(lambda: not self.is_viewable(window), 5.0, interval=0.2)

        return bool(procs.wait_until(press_and_wait, timeout, interval=0))

    def click(self, window, x, y):
        """A real pointer click at (x, y) inside the window's client area."""
        self.display.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        self.display.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y),
                          "click", "1"])


def _field(xwininfo_output, name):
    match = re.search(rf"^\s*{re.escape(name)}:\s*(-?\d+)", xwininfo_output, re.MULTILINE)
    if not match:
        raise RuntimeError(f"xwininfo gave no {name!r}:\n{xwininfo_output}")
    return int(match.group(1))
