"""The stand-in engine's DevTools protocol client under Wine (cdp_probe.exe),
against Debian's chromium started headless on loopback.

Environment: VELMORA_EXE, VELMORA_WINDOW_PROBE, VELMORA_CDP_PROBE,
VELMORA_CHROMIUM, VELMORA_WINE_ARTIFACTS."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import unittest
import urllib.parse

from test_missing_runtime import WineTestCase, procs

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


class DevToolsEngine(WineTestCase):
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


if __name__ == "__main__":
    unittest.main()
