"""A complete test session: certificates, the test web application, a display.

    with Session() as session:
        client = session.launch(client_path)
        report = session.webapp.wait_for_report("loaded")

The demo script (scripts/demo-session.sh) and the start-up benchmark use this
as well as the end-to-end tests. Set VELMORA_E2E_KEEP=1 to keep the session's
folder (certificates, homes, logs, screenshots) after it ends.
"""

import os
import pathlib
import shutil
import tempfile
import urllib.parse

from harness import client as client_module
from harness import display as display_module
from harness import trust, webapp, windows

def app_url(program=None):
    """The address compiled into the client under test.

    CTest gives it in VELMORA_APP_URL. Otherwise it is read from app_url.txt in
    the build folder that holds program (the client or another program built
    beside it), which configuring that folder writes.
    """
    if os.environ.get("VELMORA_APP_URL"):
        return os.environ["VELMORA_APP_URL"]
    if program:
        for folder in pathlib.Path(program).resolve().parents:
            if (folder / "CMakeCache.txt").is_file() and (folder / "app_url.txt").is_file():
                return (folder / "app_url.txt").read_text().strip()
    raise RuntimeError("no address for the test web application: set VELMORA_APP_URL to the "
                       "one compiled into the client, or give a program inside its build folder")


def client_path():
    """The client executable given by CTest or the caller, or None."""
    return os.environ.get("VELMORA_CLIENT") or None


class Session:
    def __init__(self, screen=display_module.DEFAULT_SIZE, url=None, with_display=True):
        self.url = url or app_url()
        self.screen = screen
        self.with_display = with_display
        self.folder = None
        self.certs = None
        self.webapp = None
        self.display = None
        self.windows = None
        self._clients = []
        self._homes = 0

    def start(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="velmora-e2e-"))
        try:
            self.certs = trust.make_certificates(self.folder / "certs")
            trust.check_namespace_works(self.certs.bundle)
            port = urllib.parse.urlsplit(self.url).port or 443
            self.webapp = webapp.WebApp(self.certs.cert, self.certs.key, port).start()
            if self.with_display:
                self.display = display_module.Display(self.screen, log_dir=self.folder).start()
                self.windows = windows.Windows(self.display)
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        for client in self._clients:
            client.stop()
        self._clients.clear()
        if self.display is not None:
            self.display.stop()
        if self.webapp is not None:
            self.webapp.stop()
        if self.folder is not None and not os.environ.get("VELMORA_E2E_KEEP"):
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def new_home(self):
        """A fresh home folder for one client run (reuse it to keep the engine's profile)."""
        self._homes += 1
        return client_module.make_home(self.folder / f"home-{self._homes}")

    def launch(self, program, args=(), home=None, scale=None, extra_env=None):
        """Starts program (with args) on this session's display, trusting our certificates.

        Each launch gets a fresh home unless one is given. A session without a
        display of its own runs the program on the caller's display, with the
        caller's environment and home.
        """
        if self.display is not None:
            display_env, home = self.display.env(), home or self.new_home()
        else:
            display_env, home = {}, None
        client = client_module.Client(
            [program, *args], self.certs.bundle, display_env, home,
            log_dir=home or self.folder, scale=scale, extra_env=extra_env)
        self._clients.append(client)
        return client.start()

    def screenshot(self, name="screen.png"):
        return self.display.screenshot(self.folder / name)
