"""Starting the client (or any web-view program) the way a user would, under test.

Each run gets its own home with fresh XDG folders, so the engine's profile
folder belongs to that run unless a test passes the same home again. The
program runs in the mount namespace that trusts the test certificate
authority (trust.trusted_command), and its output goes to files in the home.
"""

import os
import pathlib
import subprocess
import time

from . import procs, trust

# Environment variables passed through from the caller; everything else is set here.
PASSED_THROUGH = ("PATH", "LANG", "LANGUAGE", "LC_ALL", "TZ")


def make_home(folder):
    """A home folder with the XDG folders inside it; returns its path."""
    home = pathlib.Path(folder)
    for sub in (".config", ".cache", ".local/share", "runtime"):
        (home / sub).mkdir(parents=True, exist_ok=True)
    (home / "runtime").chmod(0o700)
    return home


def home_env(home):
    home = pathlib.Path(home)
    return {
        "HOME": str(home),
        "XDG_CONFIG_HOME": str(home / ".config"),
        "XDG_CACHE_HOME": str(home / ".cache"),
        "XDG_DATA_HOME": str(home / ".local/share"),
        "XDG_RUNTIME_DIR": str(home / "runtime"),
    }


class Client:
    """One run of a program. start() launches it; wait() gives its exit code.

    With home=None the program gets the caller's whole environment and home
    (a demo on the user's own display); otherwise a clean environment with
    that home. Its output goes to stdout.log and stderr.log in log_dir.
    """

    def __init__(self, argv, bundle, display_env, home, log_dir=None, scale=None, extra_env=None):
        self.argv = [str(a) for a in argv]
        self.bundle = bundle
        if home is None:
            self.home = None
            self.env = dict(os.environ)
        else:
            self.home = make_home(home)
            self.env = {k: os.environ[k] for k in PASSED_THROUGH if k in os.environ}
            self.env.update(home_env(self.home))
        self.env.update(display_env)
        self.env.update({
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",  # no accessibility bus on a test display
        })
        if scale is not None:
            self.env["GDK_SCALE"] = str(scale)
        self.env.update(extra_env or {})
        log_dir = pathlib.Path(log_dir or self.home)
        self.stdout_path = log_dir / "stdout.log"
        self.stderr_path = log_dir / "stderr.log"
        self.process = None
        self.started_at = None  # time.monotonic() just before the process was created
        self.returncode = None

    @property
    def pid(self):
        return self.process.pid

    def start(self):
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.started_at = time.monotonic()
            # unshare and sh exec the program, so self.pid is the program's own pid.
            self.process = subprocess.Popen(
                trust.trusted_command(self.bundle, self.argv), env=self.env,
                stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True)
        return self

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait(self, timeout=60.0):
        """The exit code, or None if the program is still running after timeout."""
        try:
            self.returncode = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None
        return self.returncode

    def stop(self):
        """Ends the program and its engine processes if they are still there."""
        if self.process is not None:
            code = procs.end_process_group(self.process)
            if self.returncode is None:
                self.returncode = code

    def output(self):
        return self.stdout_path.read_text(errors="replace"), self.stderr_path.read_text(errors="replace")

    def describe(self):
        """Text for assertion messages: the command, the exit code and the output."""
        out, err = self.output()
        return (f"\ncommand: {' '.join(self.argv)}\nexit code: {self.returncode}"
                f"\nstdout:\n{out[-4000:]}\nstderr:\n{err[-4000:]}")

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
