"""What the web engine does with the user's input: Ctrl with the wheel or with
"+" / "-" does not zoom, nor does a pinch; F12 opens no developer tools;
right-click shows the engine's context menu (and none when the setting is
off); a file dropped on the window reaches neither the engine nor the page,
and the shell reports the drag as it enters, moves, is dropped or leaves.

What the client keeps to itself (its drag events), and pinches, which X
cannot make on a virtual display, are seen through the web-view probe
(probe/webview_probe.cpp): the same GTK backend with the core's settings."""

import os
import pathlib
import queue
import re
import signal
import subprocess
import threading
import time
import unittest

import session as session_module
from harness import procs
from harness.testcase import ClientTestCase

GRACE = 3.0         # seconds given to something that must not happen, before looking
POPUP_LIMIT = 30.0  # seconds to wait for a menu to appear or go
PROBE_LIMIT = 60.0  # seconds to wait for a line from the probe
PROBE_TITLE = "webview probe"
DRAG_SOURCE = pathlib.Path(__file__).resolve().parent / "tools" / "drag_source.py"
PYTHON = "/usr/bin/python3"

# What zoom or docked developer tools would change (see /t/input).
METRICS = ("href", "innerWidth", "innerHeight", "clientWidth", "clientHeight",
           "devicePixelRatio", "viewportScale", "viewportWidth")


class InputCase(ClientTestCase):
    start_page = "/t/input"

    def open_page(self, client=None):
        """Starts the client (or takes the probe given) on /t/input, clicks into the
        page so that the web view has the keyboard, and returns (client, window,
        the metrics of that click)."""
        client = client or self.launch()
        window = self.wait_for_main_window(client)
        self.wait_for_report("ready", client)
        self.wait_for_report("loaded", client)  # from the first animation frame
        return client, window, self.click_for_metrics(client, window)

    def click_for_metrics(self, client, window):
        mark = self.webapp.reports.last_seq
        rect = self.windows.client_rect(window)
        self.windows.click(window, rect.width // 2, rect.height // 2)
        return self.wait_for_report("clicked", client, since=mark)

    def xdotool(self, *argv):
        return self.session.display.run(["xdotool", *map(str, argv)])

    def wait_for_reports(self, client, name, count, since, **fields):
        """The first `count` reports called name (with fields) after since."""
        def enough():
            found = [r for r in self.webapp.reports.since(since) if r["name"] == name
                     and all(r.get(k) == v for k, v in fields.items())]
            return found[:count] if len(found) >= count else None
        found = procs.wait_until(enough, 60.0)
        if found is None:
            self.fail(f"fewer than {count} {name!r} reports {fields or ''}: "
                      f"{self.webapp.reports.since(since)}" + client.describe())
        return found

    def assertPageUnchanged(self, client, window, before, since, title="Velmora"):
        """The same document, the same size and zoom, nothing resized since `since`."""
        time.sleep(GRACE)
        after = self.click_for_metrics(client, window)
        self.assertEqual(after["token"], before["token"], "the page was loaded again")
        self.assertEqual({k: after[k] for k in METRICS}, {k: before[k] for k in METRICS})
        resized = [r for r in self.webapp.reports.since(since) if r["name"].endswith("resized")]
        self.assertEqual(resized, [], "the page's viewport changed")
        self.assertEqual(self.windows.title(window), title)

    # The web-view probe.

    def launch_probe(self, *settings):
        """The probe on /t/input, with the core's engine settings changed as given
        ("pinch-zoom=on")."""
        probe = os.environ.get("VELMORA_WEBVIEW_PROBE")
        if not probe:
            self.fail("VELMORA_WEBVIEW_PROBE (the web-view probe program) is not set")
        self.reports_mark = self.webapp.reports.last_seq  # this run's reports come after
        client = self.session.launch(probe, [session_module.app_url() + "t/input", *settings])
        self.addCleanup(client.stop)
        return client

    def probe_lines(self, client):
        """The probe's output lines so far, each split into its fields."""
        text = client.stdout_path.read_text(errors="replace")
        return [line.split("\t") for line in text.splitlines() if line]

    def wait_for_probe_line(self, client, *fields):
        """The first output line that starts with these fields."""
        def found():
            for line in self.probe_lines(client):
                if line[:len(fields)] == list(fields):
                    return line
            return None
        line = procs.wait_until(found, PROBE_LIMIT)
        if line is None:
            self.fail(f"the probe printed no {fields}: {self.probe_lines(client)}" + client.describe())
        return line

    def drag_lines(self, client):
        return [line[1:] for line in self.probe_lines(client) if line[0] == "drag"]

    # Dragging from tools/drag_source.py with the pointer.

    def start_drag_source(self, *args):
        source = DragSource(self.session.display, args)
        self.addCleanup(source.stop)
        start = source.wait_for("ready")
        self.assertIsNotNone(start, "the drag source showed no window: " + source.describe())
        return source, (int(start[1]), int(start[2]))

    def drag(self, source, start, target, *, asks_for_data=True, back_to_start=False):
        """Presses on the source at start, moves in steps past GTK's drag threshold
        to target (screen coordinates), lets the drop target answer, and releases
        there, or back over the source with back_to_start. Returns the source's
        "end" line."""
        sx, sy = start
        tx, ty = target
        self.xdotool("mousemove", sx, sy)
        self.xdotool("mousedown", 1)
        try:
            steps = 20
            for step in range(1, steps + 1):
                self.xdotool("mousemove", sx + (tx - sx) * step // steps, sy + (ty - sy) * step // steps)
                time.sleep(0.05)
            if asks_for_data:
                # The take-over asks for the data as soon as the drag enters.
                source.wait_for("data", timeout=10.0)
            self.xdotool("mousemove", tx + 4, ty + 4)
            time.sleep(0.5)
            if back_to_start:
                for step in range(1, steps + 1):
                    self.xdotool("mousemove", tx + (sx - tx) * step // steps, ty + (sy - ty) * step // steps)
                    time.sleep(0.05)
                time.sleep(0.5)
        finally:
            self.xdotool("mouseup", 1)
        ended = source.wait_for("end")
        self.assertIsNotNone(ended, "the drag did not end: " + source.describe())
        return ended


class Zoom(InputCase):
    def test_ctrl_and_the_mouse_wheel_do_not_zoom(self):
        client, window, before = self.open_page()
        for button, direction in ((4, "up"), (5, "down")):
            with self.subTest(wheel=direction):
                mark = self.webapp.reports.last_seq
                rect = self.windows.client_rect(window)
                self.xdotool("mousemove", "--window", window, rect.width // 2, rect.height // 2)

                def turn_and_wait():
                    try:
                        self.xdotool("keydown", "ctrl", "click", "--repeat", 3, "--delay", 100, button)
                    finally:
                        self.xdotool("keyup", "ctrl")
                    return self.webapp.wait_for_report("wheel", mark, 5.0, ctrlKey=True)

                # The wheel reached the page with Ctrl held, so the engine had its
                # chance. The engine may merge quick wheel events or drop them while
                # it sets up scrolling, so the wheel is turned again until one arrives.
                wheel = procs.wait_until(turn_and_wait, 60.0, interval=0)
                self.assertIsNotNone(wheel, "the page got no wheel event with Ctrl held"
                                     + client.describe())
                self.assertPageUnchanged(client, window, before, mark)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_ctrl_plus_and_ctrl_minus_do_not_zoom(self):
        client, window, before = self.open_page()
        presses = (("in", ("ctrl+plus", "ctrl+equal", "ctrl+KP_Add"), ["+", "+", "="]),
                   ("out", ("ctrl+minus", "ctrl+KP_Subtract"), ["-", "-"]),
                   ("reset", ("ctrl+0", "ctrl+KP_0"), ["0", "0"]))
        for name, keys, expected in presses:
            with self.subTest(zoom=name):
                mark = self.webapp.reports.last_seq
                self.xdotool("key", "--clearmodifiers", *keys)
                # Modifiers (and the NumLock that xdotool toggles for keypad keys)
                # report too; wait until every character key has arrived.
                def keys_arrived():
                    got = sorted(r["key"] for r in self.webapp.reports.since(mark)
                                 if r["name"] == "key" and r["ctrlKey"] and len(r["key"]) == 1)
                    return got if len(got) >= len(expected) else None
                got = procs.wait_until(keys_arrived, 60.0)
                self.assertEqual(got, sorted(expected),
                                 f"reports: {self.webapp.reports.since(mark)}")
                self.assertPageUnchanged(client, window, before, mark)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


class DeveloperTools(InputCase):
    def test_f12_and_ctrl_shift_i_open_no_developer_tools(self):
        client, window, before = self.open_page()
        for keys, key in (("F12", "F12"), ("ctrl+shift+i", "I")):
            with self.subTest(keys=keys):
                top_levels = viewable_top_levels(self.session.display)
                mark = self.webapp.reports.last_seq
                self.xdotool("key", "--clearmodifiers", keys)
                self.wait_for_reports(client, "key", 1, mark, key=key)
                # Nothing docked in the window (same viewport), no window of its own.
                self.assertPageUnchanged(client, window, before, mark)
                self.assertEqual(shown_windows_of(self.session.display, client.pid), [window])
                self.assertEqual(viewable_top_levels(self.session.display), top_levels)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


class ContextMenu(InputCase):
    def test_right_click_shows_the_engines_menu_and_escape_closes_it(self):
        client, window, before = self.open_page()
        display = self.session.display
        popups_before = set(viewable_popups(display))
        rect = self.windows.client_rect(window)
        mark = self.webapp.reports.last_seq
        self.xdotool("mousemove", "--window", window, 300, 300, "click", 3)
        menu = self.wait_for_report("contextmenu", client, since=mark)
        self.assertEqual((menu["x"], menu["y"], menu["defaultPrevented"]), (300, 300, False))

        new_popups = procs.wait_until(lambda: set(viewable_popups(display)) - popups_before,
                                      POPUP_LIMIT, interval=0.3)
        self.assertTrue(new_popups, "no menu appeared after a right-click")
        self.assertEqual(len(new_popups), 1, f"more than one popup: {new_popups}")
        popup = new_popups.pop()
        self.assertEqual(window_pid(display, popup), client.pid, "the menu is not the client's")
        # The menu opens at the pointer.
        where = self.windows.client_rect(popup)
        self.assertLessEqual(abs(where.x - (rect.x + 300)), 32, f"menu at {where}")
        self.assertLessEqual(abs(where.y - (rect.y + 300)), 32, f"menu at {where}")
        self.assertGreater(where.width * where.height, 0)

        self.xdotool("key", "Escape")
        gone = procs.wait_until(lambda: popup not in viewable_popups(display), POPUP_LIMIT,
                                interval=0.3)
        self.assertTrue(gone, "Escape did not close the menu")
        self.assertPageUnchanged(client, window, before, mark)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_right_click_shows_no_menu_with_the_setting_off(self):
        client, window, before = self.open_page(self.launch_probe("context-menus=off"))
        display = self.session.display
        popups_before = set(viewable_popups(display))
        mark = self.webapp.reports.last_seq
        self.xdotool("mousemove", "--window", window, 300, 300, "click", 3)
        # The page is told of the right-click as ever; only the engine's menu stays away.
        menu = self.wait_for_report("contextmenu", client, since=mark)
        self.assertEqual((menu["x"], menu["y"], menu["defaultPrevented"]), (300, 300, False))
        time.sleep(GRACE)
        self.assertEqual(set(viewable_popups(display)) - popups_before, set(), "a menu appeared")
        self.assertPageUnchanged(client, window, before, mark, title=PROBE_TITLE)


class PinchZoom(InputCase):
    """Pinches on a touchpad and with two fingers on a touch screen, made in the
    probe's process. With the core's settings the page keeps its scale; with
    pinch zoom switched on the same pinch zooms, which shows that it reaches
    the engine."""

    PINCHES = (("touchpad", signal.SIGHUP), ("touch", signal.SIGUSR2))

    def pinch(self, client, kind, signal_number):
        os.kill(client.pid, signal_number)
        self.wait_for_probe_line(client, "pinched", kind)

    def test_pinch_gestures_do_not_zoom(self):
        for kind, signal_number in self.PINCHES:
            with self.subTest(pinch=kind):
                client = self.launch_probe()
                try:
                    client, window, before = self.open_page(client)
                    self.assertEqual(before["viewportScale"], 1)
                    mark = self.webapp.reports.last_seq
                    self.pinch(client, kind, signal_number)
                    self.assertPageUnchanged(client, window, before, mark, title=PROBE_TITLE)
                finally:
                    client.stop()

    def test_the_same_pinches_zoom_with_pinch_zoom_on(self):
        for kind, signal_number in self.PINCHES:
            with self.subTest(pinch=kind):
                client = self.launch_probe("pinch-zoom=on")
                try:
                    client, window, before = self.open_page(client)
                    self.pinch(client, kind, signal_number)
                    time.sleep(GRACE)
                    after = self.click_for_metrics(client, window)
                    self.assertGreater(after["viewportScale"], 1.5, after)
                finally:
                    client.stop()


class FileDropEvents(InputCase):
    """The shell's own drag events, in the order a drag makes them."""

    def files(self, *names):
        paths = []
        for name in names:
            path = self.session.folder / name
            path.write_text(name + "\n")
            paths.append(str(path))
        return paths

    def open_probe(self):
        client, window, _ = self.open_page(self.launch_probe())
        rect = self.windows.client_rect(window)
        return client, window, rect, (rect.x + rect.width // 2, rect.y + rect.height // 2)

    def assertDragReported(self, lines, paths, end):
        """enter (with the paths), one or more over, then end; nothing else."""
        kinds = [line[0] for line in lines]
        self.assertGreaterEqual(len(kinds), 3, lines)
        self.assertEqual((kinds[0], kinds[-1]), ("enter", end), lines)
        self.assertEqual(set(kinds[1:-1]), {"over"}, lines)
        self.assertEqual(lines[0][3:], paths)

    def test_a_drop_is_reported_as_enter_over_and_drop(self):
        client, window, rect, target = self.open_probe()
        paths = self.files("one.txt", "two words ü.txt")
        source, start = self.start_drag_source(*paths)
        ended = self.drag(source, start, target)
        self.assertEqual(ended[1], "copy", source.describe())
        drop = self.wait_for_probe_line(client, "drag", "drop")
        lines = self.drag_lines(client)
        self.assertDragReported(lines, paths, "drop")
        self.assertEqual(drop[4:], paths)
        # Where the pointer let go, in the window's coordinates.
        released = (target[0] + 4 - rect.x, target[1] + 4 - rect.y)
        self.assertLessEqual(abs(int(drop[2]) - released[0]) + abs(int(drop[3]) - released[1]), 2,
                             f"dropped at {drop[2:4]}, released at {released}")
        time.sleep(GRACE)
        self.assertEqual(self.drag_lines(client), lines, "more was reported after the drop")

    def test_a_drag_that_leaves_is_reported_as_leave_and_the_next_starts_afresh(self):
        client, window, rect, target = self.open_probe()
        paths = self.files("left.txt")
        source, start = self.start_drag_source(*paths)
        self.drag(source, start, target, back_to_start=True)
        self.wait_for_probe_line(client, "drag", "leave")
        time.sleep(GRACE)
        left = self.drag_lines(client)
        self.assertDragReported(left, paths, "leave")
        self.assertEqual(left[-1], ["leave"])

        source, start = self.start_drag_source(*paths)
        self.drag(source, start, target)
        self.wait_for_probe_line(client, "drag", "drop")
        self.assertDragReported(self.drag_lines(client)[len(left):], paths, "drop")

    def test_drags_of_anything_but_files_are_refused(self):
        client, window, rect, target = self.open_probe()
        file_uri = pathlib.Path(self.files("mixed.txt")[0]).as_uri()
        cases = (("web address", ("--uri", "https://example.com/a"), True),
                 ("file and web address", ("--uri", file_uri, "https://example.com/"), True),
                 ("text", ("--text", "plain words"), False))
        for name, args, asks_for_data in cases:
            with self.subTest(drag=name):
                source, start = self.start_drag_source(*args)
                ended = self.drag(source, start, target, asks_for_data=asks_for_data)
                self.assertEqual(ended[1], "none", source.describe())
                time.sleep(GRACE)
                self.assertEqual(self.drag_lines(client), [], "a refused drag was reported")
                source.stop()


class FileDrop(InputCase):
    def test_a_dropped_file_reaches_neither_the_engine_nor_the_page(self):
        client, window, before = self.open_page()
        dropped = self.session.folder / "dropped-file.html"
        dropped.write_text("<!doctype html><title>Dropped file</title><p>dropped</p>\n")
        mark = self.webapp.reports.last_seq
        requests_mark = self.webapp.requests.last_seq

        source, (sx, sy) = self.start_drag_source(dropped)
        rect = self.windows.client_rect(window)
        self.assertFalse(rect.x <= sx <= rect.x + rect.width and rect.y <= sy <= rect.y + rect.height,
                         "the drag source lies over the client's window")
        self.drag(source, (sx, sy), (rect.x + rect.width // 2, rect.y + rect.height // 2))

        # The drop landed on a drop target in the client's window, which asked for the files.
        self.assertIn("data", source.kinds(), "no drop target asked for the files: " + source.describe())
        self.assertNotIn("failed", source.kinds(), "the drop failed: " + source.describe())

        self.assertPageUnchanged(client, window, before, mark)
        drags = [r for r in self.webapp.reports.since(mark) if r["name"] == "drag"]
        self.assertEqual(drags, [], "the page was told of the drag")
        self.assertEqual(shown_windows_of(self.session.display, client.pid), [window])
        loads = [r["path"] for r in self.webapp.requests.since(requests_mark) if r["method"] == "GET"]
        self.assertEqual(loads, [], "something was loaded after the drop")
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


class DragSource:
    """tools/drag_source.py on the session's display: a window offering files as
    text/uri-list (or what its options say). Its event lines are collected as
    they come."""

    def __init__(self, display, args):
        self._lines = queue.Queue()
        self.seen = []
        self.process = subprocess.Popen(
            [PYTHON, str(DRAG_SOURCE), *map(str, args)], env=dict(os.environ, **display.env()),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self._lines.put(line.split())

    def _drain(self, timeout):
        try:
            self.seen.append(self._lines.get(timeout=timeout))
            return True
        except queue.Empty:
            return False

    def wait_for(self, kind, timeout=60.0):
        """The first event line of this kind (as words), or None at the limit."""
        deadline = time.monotonic() + timeout
        while True:
            for words in self.seen:
                if words and words[0] == kind:
                    return words
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not self._drain(remaining):
                return None

    def kinds(self):
        while self._drain(0):
            pass
        return [words[0] for words in self.seen if words]

    def describe(self):
        self.kinds()
        return f"events {self.seen}, running {self.process.poll() is None}"

    def stop(self):
        procs.end_process_group(self.process)
        self.process.stdout.close()
        self.process.stderr.close()


def root_children(display):
    out = display.run(["xwininfo", "-root", "-children"])
    return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.MULTILINE)]


def window_info(display, window):
    return display.run(["xwininfo", "-id", str(window)], check=False) or ""


def shown(display, info):
    """Whether xwininfo's window is mapped and lies at least partly on the screen.

    GTK maps helper windows of its own off screen (10 x 10 at -100, -100, for
    selections and drags); they are never seen and do not count.
    """
    if "IsViewable" not in info:
        return False
    x, y, width, height = (int(re.search(rf"{name}:\s*(-?\d+)", info).group(1)) for name in
                           ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    screen_width, screen_height = display.size
    return x + width > 0 and y + height > 0 and x < screen_width and y < screen_height


def viewable_top_levels(display):
    """The shown children of the root window (frames, menus, tooltips)."""
    return {w for w in root_children(display) if shown(display, window_info(display, w))}


def viewable_popups(display):
    """The shown override-redirect children of the root window: menus and the like."""
    found = []
    for window in root_children(display):
        info = window_info(display, window)
        if shown(display, info) and re.search(r"Override Redirect State:\s*yes", info):
            found.append(window)
    return found


def shown_windows_of(display, pid):
    """The process's windows (by _NET_WM_PID) that are shown on the screen."""
    out = display.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], check=False)
    return [int(w) for w in out.split() if shown(display, window_info(display, int(w)))]


def window_pid(display, window):
    out = display.run(["xprop", "-id", str(window), "_NET_WM_PID"], check=False)
    match = re.search(r"=\s*(\d+)", out or "")
    return int(match.group(1)) if match else None


if __name__ == "__main__":
    unittest.main()
