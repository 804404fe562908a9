"""The stand-in engine's DevTools mode under Wine, against Debian's chromium
started headless on loopback: the stand-in's protocol client on its own
(cdp_probe.exe), then velmora.exe showing the test web application through
its unchanged binding.

Environment: VELMORA_EXE, VELMORA_WINDOW_PROBE, VELMORA_CDP_PROBE,
VELMORA_STANDIN_ENGINE, VELMORA_CHROMIUM, VELMORA_APP_URL,
VELMORA_WINE_ARTIFACTS."""

import base64
import hashlib
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request

from test_engine_binding import StandInRun, install_standin, press_close
from test_missing_runtime import WineTestCase, procs

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
from harness.webapp import WebApp  # noqa: E402

WEBAPP = pathlib.Path(__file__).resolve().parents[1] / "webapp"
CONTRACT = WEBAPP / "contract"
BRIDGE = json.loads((CONTRACT / "bridge.json").read_text())
EXPECTED = BRIDGE["report"]
FORM = BRIDGE["forms"]["windows"]
CLICKS = json.loads((CONTRACT / "clicks.json").read_text())
REPORT_LIMIT = 60.0
# /t/first's background (tests/webapp/pages/t/style.css, .fill) and text.
FIRST_BACKGROUND = (0xe8, 0xee, 0xf7)
FIRST_TEXT = (0x11, 0x22, 0x33)

STARTUP_LIMIT = 30.0
# What every run of chromium here is started with: headless, on loopback,
# nothing fetched on its own, a fresh profile.
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync",
                  "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0"]


class Chromium:
    """Headless chromium with its DevTools endpoint on a loopback port."""

    def __init__(self, case, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="velmora-chromium-")
        case.addCleanup(shutil.rmtree, self.profile, True)
        self.process = subprocess.Popen(
            [os.environ["VELMORA_CHROMIUM"], *CHROMIUM_FLAGS, *extra_flags,
             f"--user-data-dir={self.profile}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, start_new_session=True)
        case.addCleanup(self.process.stderr.close)
        case.addCleanup(lambda: self.process.poll() is None and
                        procs.end_process_group(self.process))
        self.stderr = []
        found = threading.Event()

        def read():
            for line in self.process.stderr:
                self.stderr.append(line)
                if line.startswith("DevTools listening on"):
                    found.set()
        threading.Thread(target=read, daemon=True).start()
        case.assertTrue(found.wait(STARTUP_LIMIT),
                        f"chromium named no DevTools endpoint: {''.join(self.stderr)}")
        listening = next(line for line in self.stderr if line.startswith("DevTools listening"))
        self.endpoint = urllib.parse.urlsplit(listening.split()[-1]).netloc


def read_ppm(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of a binary PPM file."""
    data = pathlib.Path(path).read_bytes()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:]
    return width, height, lambda x, y: tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])


def spki_hash(certificate):
    """The base64 SHA-256 of a certificate's public key, as chromium's
    --ignore-certificate-errors-spki-list takes it."""
    key = subprocess.run(["openssl", "x509", "-in", str(certificate), "-pubkey", "-noout"],
                         capture_output=True, check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key,
                         capture_output=True, check=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


class DevToolsEngine(WineTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        install_standin(cls.prefix)
        certs = pathlib.Path(cls.prefix.folder) / "certs"
        subprocess.run([str(WEBAPP / "make-certs.sh"), str(certs)], check=True,
                       stdout=subprocess.DEVNULL)
        cls.app_url = os.environ["VELMORA_APP_URL"]
        cls.webapp = WebApp(certs / "server.pem", certs / "server.key",
                            port=urllib.parse.urlsplit(cls.app_url).port).start()
        cls.addClassCleanup(cls.webapp.stop)
        # Trusts the throwaway server certificate, and nothing more.
        cls.browser_flags = [f"--ignore-certificate-errors-spki-list={spki_hash(certs / 'server.pem')}"]

    def show(self, page):
        """velmora.exe in this mode, with a browser of its own and the web
        application's "/" serving `page`."""
        browser = Chromium(self, self.browser_flags)
        self.webapp.set_start_page(page)
        self.mark = self.webapp.reports.last_seq
        run = StandInRun(self, {"VELMORA_STANDIN_DEVTOOLS": browser.endpoint})
        run.browser = browser
        return run

    def report(self, name, run, **fields):
        found = self.webapp.reports.wait_for(
            lambda r: r.get("name") == name and all(r.get(k) == v for k, v in fields.items()),
            since=self.mark, timeout=REPORT_LIMIT)
        self.assertIsNotNone(found, f"no {name} report {fields}; reports: "
                             f"{self.webapp.reports.since(self.mark)}; log: {run.entries()}")
        return found

    def window_id(self):
        found = procs.wait_until(lambda: self.display.run(
            ["xdotool", "search", "--name", "^Velmora$"], ok_codes=[0, 1]).split(), 60)
        self.assertTrue(found, "no window titled Velmora")
        return found[0]

    def capture(self, window, name):
        path = os.path.join(self.artifacts, name)
        self.display.run(["import", "-window", window, "-depth", "8", path])
        return read_ppm(path)

    def click_at(self, window, x, y):
        self.display.run(["xdotool", "mousemove", "--window", window, str(x), str(y)])
        self.display.run(["xdotool", "click", "1"])

    def messages(self, run):
        return [e for e in run.entries() if e.get("event") == "web-message"]

    def test_bridge_page_over_the_ipc_scheme(self):
        run = self.show(BRIDGE["page"])
        report = self.report("bridge", run)
        self.assertEqual(report["refused"], EXPECTED["refused"])
        self.assertEqual(report["notFound"], EXPECTED["notFound"])
        self.assertEqual(report["metadata"], EXPECTED["metadata"])
        self.assertEqual(report["pattern"], EXPECTED["pattern"])
        self.assertEqual(report["patternFrozen"], EXPECTED["patternFrozen"])
        self.assertEqual(report["eventModule"], EXPECTED["eventModule"])
        self.assertEqual(report["bridgeEnumerable"], EXPECTED["bridgeEnumerable"])
        self.assertEqual(report["wrongKey"], EXPECTED["wrongKey"])
        self.assertEqual(report["path"], FORM["path"])
        self.assertEqual(report["convertFileSrc"], FORM["convertFileSrc"])
        self.assertGreater(report["keyVisible"]["scanned"], 0)
        self.assertEqual(report["keyVisible"]["confirmed"], [])
        # The calls went over the scheme, taken by the filter.
        paused = [e for e in run.entries() if e.get("event") == "request-paused"]
        self.assertTrue(any(e["uri"].startswith("http://ipc.localhost/") and e["method"] == "POST"
                            for e in paused), paused)

    def test_page_whose_policy_blocks_the_scheme_switches_to_the_channel(self):
        run = self.show("/t/bridge-csp")
        origin = self.app_url.rstrip("/")
        for document in (1, 2):
            report = self.report("bridge-csp", run, document=document)
            if document == 1:
                self.assertEqual([report["first"], report["second"], report["third"]],
                                 BRIDGE["channel"]["replies"])
            else:
                self.assertEqual(report["first"], BRIDGE["channel"]["replies"][0])
            self.assertEqual(report["blockedAfterFirst"], 1)
            self.assertEqual(report["blockedInAll"], 1)
        # The calls were posted by the top-level document, at its address.
        posted = self.messages(run)
        self.assertGreaterEqual(len(posted), 4, posted)
        self.assertEqual({(e["top_level"], e["source"]) for e in posted}, {(True, origin + "/")})

    def test_hostile_pages_never_see_the_key(self):
        for page, blocked in (("/t/bridge-hostile", 0), ("/t/bridge-hostile-csp", 1)):
            with self.subTest(page=page):
                run = self.show(page)
                report = self.report("bridge-hostile", run, page=page.rsplit("/", 1)[1])
                self.assertEqual(report["schemeBlocked"], blocked)
                self.assertEqual(report["replies"], BRIDGE["hostile"]["replies"])
                self.assertEqual([k for k, live in report["live"].items() if not live], [])
                self.assertGreater(report["candidates"], 0)
                self.assertEqual(report["confirmed"], [])
                procs.end_process_group(run.process)

    def test_frames_of_another_origin_over_both_transports(self):
        run = self.show("/t/frames")
        other = f"https://127.0.0.1:{self.webapp.port}"
        for page, blocked in (("frame-bridge", 0), ("frame-bridge-csp", 1)):
            report = self.report("frame-bridge", run, page=page)
            self.assertEqual(report["reply"], {"ok": False, "value": BRIDGE["refusal"]})
            self.assertFalse(report["topLevel"])
            self.assertEqual(report["schemeBlocked"], blocked)
        # Posted by the frame, at the frame's address, answered in the frame.
        posted = [(e["top_level"], e["source"]) for e in self.messages(run)]
        self.assertEqual(posted, [(False, f"{other}/t/frame-bridge-csp")])
        answered = [e for e in run.entries() if e.get("call") == "Frame.ExecuteScript"]
        self.assertEqual([e["url"] for e in answered], [f"{other}/t/frame-bridge-csp"])

    def test_client_navigates_and_evaluates(self):
        browser = Chromium(self)
        page = "data:text/html,<title>probe</title>"
        result = self.prefix.run([os.environ["VELMORA_CDP_PROBE"], browser.endpoint, page])
        lines = [json.loads(line) for line in result.stdout.splitlines() if line.startswith("{")]
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(lines, [
            {"title": "probe:42"},
            # A command of 70,000 characters: a frame with a 64-bit length.
            {"sent_length": 70000},
            # 40,000 two-byte characters and 101 one-byte ones come back whole.
            {"received_bytes": 80101, "received_tail": "|" + "b" * 100},
        ])

    def test_client_names_an_endpoint_that_does_not_answer(self):
        result = self.prefix.run([os.environ["VELMORA_CDP_PROBE"], "127.0.0.1:9", "about:blank"])
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stdout, r'"failure":"cannot connect to 127\.0\.0\.1:9: error \d+"')

    def test_window_shows_the_page(self):
        run = self.show("/t/first")
        loaded = self.report("loaded", run, page="first")
        # The viewport is the window's 1200 x 800 client area, at 96 DPI.
        self.assertEqual([loaded["innerWidth"], loaded["innerHeight"], loaded["devicePixelRatio"]],
                         [1200, 800, 1])
        window = self.window_id()

        def shown():
            width, height, pixel = self.capture(window, "devtools-first-page.ppm")
            # The page fills the client area, its text in the middle.
            corners = {pixel(x, y) for x in (5, width - 5) for y in (height // 4, height - 5)}
            text = any(pixel(x, y) == FIRST_TEXT for y in range(height // 2 - 30, height // 2 + 30)
                       for x in range(width // 4, 3 * width // 4))
            return corners == {FIRST_BACKGROUND} and text
        self.assertTrue(procs.wait_until(shown, 30),
                        "the window does not show /t/first; see devtools-first-page.ppm; "
                        f"log: {run.entries()[-20:]}")
        self.display.run(["/usr/bin/convert", os.path.join(self.artifacts, "devtools-first-page.ppm"),
                          os.path.join(self.artifacts, "devtools-first-page.png")], check=False)

    def test_typed_text_reaches_a_field(self):
        run = self.show("/t/text-field")
        field = self.report("field", run)
        window = self.window_id()
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.click_at(window, round(field["x"]), round(field["y"]))
        self.display.run(["xdotool", "type", "--delay", "80", "Hallo Welt"])
        typed = self.report("typed", run, value="Hallo Welt")
        self.assertEqual(typed["value"], "Hallo Welt")

    def test_drag_region_press_after_document_open_is_taken_over(self):
        # The page writes the drag page over itself (tests/webapp/pages/t/rewrite.js).
        run = self.show("/t/drag-rewritten")
        self.report("loaded", run, page="drag")
        window = self.window_id()
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.click_at(window, 100, 100)
        press = self.report("press", run, target="region")
        self.assertTrue(press["defaultPrevented"])
        self.assertFalse(press["reachedDocument"])

    def test_link_click_with_target_blank_opens_nothing(self):
        self.check_link_click_opens_nothing(CLICKS["page"])

    def test_link_click_after_document_open_opens_nothing(self):
        # The page writes the clicks page over itself.
        self.check_link_click_opens_nothing("/t/clicks-rewritten")

    def check_link_click_opens_nothing(self, page):
        run = self.show(page)
        self.report("loaded", run, page="clicks")
        window = self.window_id()
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        x, y = CLICKS["cells"]["blank-https"]
        self.click_at(window, x, y)
        click = self.report("click", run, target="blank-https")
        self.assertTrue(click["defaultPrevented"])
        # The address went to the host as open_url, and nothing opened.
        run.wait_for(lambda e: e.get("event") == "request-paused" and
                     e.get("uri") == "http://ipc.localhost/plugin%3Aopener%7Copen_url",
                     "the open_url request")
        time.sleep(1)
        self.assertEqual([e for e in run.entries() if e.get("event") == "new-window"], [])
        pages = json.loads(urllib.request.urlopen(
            f"http://{run.browser.endpoint}/json/list", timeout=10).read())
        self.assertEqual([p["url"] for p in pages if p["type"] == "page" and
                          "example.com" in p["url"]], [])

    def renderers(self, browser):
        """The pids of the browser's renderer processes."""
        def is_renderer(pid):
            try:
                return b"--type=renderer" in pathlib.Path(f"/proc/{pid}/cmdline").read_bytes()
            except OSError:
                return False
        return [pid for pid in procs.descendants(browser.process.pid) if is_renderer(pid)]

    def test_page_whose_renderer_ended_is_loaded_again(self):
        run = self.show("/t/first")
        self.report("loaded", run, page="first")
        self.mark = self.webapp.reports.last_seq
        # The page's renderer is among them; the others (the start tab's, a
        # spare one) belong to no web view.
        renderers = self.renderers(run.browser)
        self.assertTrue(renderers, "chromium has no renderer")
        for pid in renderers:
            os.kill(pid, signal.SIGKILL)
        line = "the page's process ended; reloading the page"
        self.assertTrue(procs.wait_until(lambda: line in run.report(), REPORT_LIMIT),
                        f"{run.report()}; log: {run.entries()[-20:]}")
        # Reloaded in a new renderer, once, and still running.
        self.report("loaded", run, page="first")
        self.assertEqual(run.report().count(line), 1, run.report())
        self.assertIsNone(run.process.poll(), run.report())
        press_close(self.display)
        self.assertEqual(run.exit_code(), 0, run.report())

    def test_browser_that_went_away_is_a_fatal_stop(self):
        run = self.show("/t/first")
        self.report("loaded", run, page="first")
        # The web view is made again in a new environment, whose connection
        # to the ended browser fails.
        os.kill(run.browser.process.pid, signal.SIGKILL)
        code = run.exit_code()
        report = run.report()
        self.assertEqual(code, 101, f"{report}; log: {run.entries()[-20:]}")
        self.assertIn('cannot make the web view "main" again after the engine closed it: '
                      "cannot create the WebView2 environment", report)


if __name__ == "__main__":
    unittest.main()
