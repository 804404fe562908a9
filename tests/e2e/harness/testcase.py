"""The base of the end-to-end tests: one Session per test class, and helpers
that wait for what a user would see, with generous limits (never timing checks)."""

import unittest

import session as session_module
from harness.display import DEFAULT_SIZE

WINDOW_LIMIT = 60.0   # seconds to wait for a window to appear
REPORT_LIMIT = 60.0   # seconds to wait for a page's report
EXIT_LIMIT = 30.0     # seconds to wait for the process to end


class ClientTestCase(unittest.TestCase):
    screen = DEFAULT_SIZE
    start_page = None  # what "/" serves; None: the demo page

    @classmethod
    def setUpClass(cls):
        cls.client_path = session_module.client_path()
        if not cls.client_path:
            raise RuntimeError("VELMORA_CLIENT (the client executable to test) is not set")
        cls.session = session_module.Session(screen=cls.screen).start()
        cls.addClassCleanup(cls.session.stop)
        cls.webapp = cls.session.webapp
        cls.windows = cls.session.windows

    def setUp(self):
        self.webapp.set_start_page(self.start_page)
        self.requests_mark = self.webapp.requests.last_seq
        self.reports_mark = self.webapp.reports.last_seq

    def launch(self, args=(), **options):
        client = self.session.launch(self.client_path, args, **options)
        self.addCleanup(client.stop)
        return client

    def wait_for_main_window(self, client):
        window = self.windows.wait_for_window(client.pid, WINDOW_LIMIT)
        if window is None:
            client.stop()
            self.fail(f"the client showed no window within {WINDOW_LIMIT} s" + client.describe())
        return window

    def wait_for_report(self, name, client=None, since=None, **fields):
        report = self.webapp.wait_for_report(
            name, self.reports_mark if since is None else since, REPORT_LIMIT, **fields)
        if report is None:
            detail = client.describe() if client else ""
            self.fail(f"no {name!r} report {fields or ''} within {REPORT_LIMIT} s; reports: "
                      f"{self.webapp.reports.since(self.reports_mark)}{detail}")
        return report

    def close_and_wait(self, client, window):
        """Closes the window like a user and returns the exit code."""
        self.windows.close(window)
        code = client.wait(EXIT_LIMIT)
        if code is None:
            client.stop()
            self.fail(f"the client did not end within {EXIT_LIMIT} s of its window being closed"
                      + client.describe())
        return code

    def assertCentred(self, rect, screen, frame):
        """The client area sits centred on the screen, give or take the window frame
        (the frame's top-left or the client area's may be the one that is centred)."""
        left, right, top, bottom = frame
        expected_x = (screen[0] - rect.width) / 2
        expected_y = (screen[1] - rect.height) / 2
        self.assertLessEqual(abs(rect.x - expected_x), left + right + 1,
                             f"{rect} is not centred horizontally on {screen}")
        self.assertLessEqual(abs(rect.y - expected_y), top + bottom + 1,
                             f"{rect} is not centred vertically on {screen}")
