"""A private X display: Xvfb on a free display number, with openbox managing windows."""

import os
import pathlib
import subprocess
import tempfile
import time

from . import procs

DEFAULT_SIZE = (1920, 1080)
OPENBOX_STOCK_CONFIG = "/etc/xdg/openbox/rc.xml"


class Display:
    """Xvfb + openbox. Use as a context manager; env() gives what clients need."""

    def __init__(self, size=DEFAULT_SIZE, depth=24, log_dir=None):
        self.size = tuple(size)
        self.depth = depth
        self.log_dir = log_dir
        self.name = None
        self._xvfb = None
        self._wm = None
        self._logs = []
        self._config_path = None

    def env(self):
        return {"DISPLAY": self.name}

    def start(self, timeout=30.0):
        # -displayfd lets Xvfb pick a free display number and tell us which.
        read_end, write_end = os.pipe()
        width, height = self.size
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x{self.depth}",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=self._log("xvfb"),
            start_new_session=True)
        os.close(write_end)
        try:
            number = _read_line(read_end, timeout)
        finally:
            os.close(read_end)
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not report a display number")
        self.name = ":" + number

        self._wm = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", self._openbox_config()], env=dict(os.environ, **self.env()),
            stdout=subprocess.DEVNULL, stderr=self._log("openbox"), start_new_session=True)
        if not procs.wait_until(self._window_manager_ready, timeout):
            self.stop()
            raise RuntimeError(f"openbox did not start on {self.name}")
        return self

    def stop(self):
        for process in (self._wm, self._xvfb):
            if process is not None:
                procs.end_process_group(process)
        self._wm = self._xvfb = None
        if self._config_path and self.log_dir is None:
            os.unlink(self._config_path)
        self._config_path = None
        for log in self._logs:
            log.close()
        self._logs.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def run(self, argv, check=True, ok_codes=None):
        """Runs an X tool (xdotool, xwininfo, xprop, import) on this display; returns stdout.

        A failure raises with check=True; with ok_codes given, an exit code outside
        them gives None instead.
        """
        result = subprocess.run(argv, env=dict(os.environ, **self.env()), capture_output=True,
                                text=True, timeout=60)
        if ok_codes is not None and result.returncode not in ok_codes:
            return None
        if check and ok_codes is None and result.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def screenshot(self, path):
        self.run(["import", "-window", "root", str(path)])
        return path

    def _openbox_config(self):
        """openbox's stock configuration, except that windows which ask for no
        position go to the top-left corner rather than the centre, so that only
        a program that centres its window ends up centred."""
        stock = pathlib.Path(OPENBOX_STOCK_CONFIG).read_text()
        placement = "<center>yes</center>"
        if placement not in stock:
            raise RuntimeError(f"{OPENBOX_STOCK_CONFIG} has no {placement}")
        fd, path = tempfile.mkstemp(prefix="openbox-", suffix=".xml", dir=self.log_dir)
        with os.fdopen(fd, "w") as config:
            config.write(stock.replace(placement, "<center>no</center>", 1))
        self._config_path = path
        return path

    def _window_manager_ready(self):
        # An EWMH window manager announces itself on the root window.
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                env=dict(os.environ, **self.env()), capture_output=True, text=True)
        return result.returncode == 0 and "window id" in result.stdout

    def _log(self, name):
        if self.log_dir is None:
            return subprocess.DEVNULL
        log = open(os.path.join(self.log_dir, f"{name}.log"), "wb")
        self._logs.append(log)
        return log


def _read_line(fd, timeout):
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while b"\n" not in data and time.monotonic() < deadline:
        try:
            chunk = os.read(fd, 64)
        except BlockingIOError:
            time.sleep(0.05)
            continue
        if not chunk:
            break
        data += chunk
    return data.decode().strip()
