"""velmora.exe under Wine with the stand-in engine installed as the runtime,
in a fresh prefix: the calls it makes into the engine and their values, the
window it shows, the answers of the asset server and the IPC handler, the
message channel, new-window and window-close requests, a file drop, the
exit; a failing environment ends the start with the fatal stop.

Environment: VELMORA_EXE, VELMORA_EXE_SHORT_WAIT (the program built to wait
VELMORA_TEST_ENGINE_ANSWER_BOUND seconds for the engine's answers),
VELMORA_WINDOW_PROBE, VELMORA_STANDIN_ENGINE (the stand-in's DLL),
VELMORA_STANDIN_CONTENT (its content process), VELMORA_START_PAGE (the start
page as built),
VELMORA_APP_URL (the web application's address), VELMORA_WINE_ARTIFACTS."""

import json
import os
import pathlib
import re
import shutil
import socket
import subprocess
import threading
import time
import unittest
import urllib.parse

from test_missing_runtime import WineTestCase, procs

RUNTIME_CLIENT = r"HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
RUNTIME_FOLDER = r"C:\runtime\120.0.2210.91"
ARGUMENTS = ("--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
             "--autoplay-policy=no-user-gesture-required")
# Every setting the engine is given, and its value.
SETTINGS = {
    "put_IsStatusBarEnabled": False,
    "put_AreDefaultContextMenusEnabled": True,
    "put_IsZoomControlEnabled": False,
    "put_IsPinchZoomEnabled": False,
    "put_AreDevToolsEnabled": False,
    "put_IsScriptEnabled": True,
    "put_IsGeneralAutofillEnabled": True,
    "put_IsSwipeNavigationEnabled": False,
    "put_IsNonClientRegionSupportEnabled": True,
}
REFUSAL = "Command plugin:window|start_dragging not allowed by ACL"
WAIT = 60.0


def windows_path(path):
    """A Linux path as Wine's Z: drive shows it."""
    return "Z:" + str(path).replace("/", "\\")


def install_standin(prefix):
    """The stand-in engine (VELMORA_STANDIN_ENGINE) as the prefix's installed runtime."""
    library = (pathlib.Path(prefix.folder) / "drive_c" / "runtime" / "120.0.2210.91" /
               "EBWebView" / "x64")
    library.mkdir(parents=True)
    shutil.copy(os.environ["VELMORA_STANDIN_ENGINE"], library / "EmbeddedBrowserWebView.dll")
    # Its content process, whose window is another process's, beside it.
    if os.environ.get("VELMORA_STANDIN_CONTENT"):
        shutil.copy(os.environ["VELMORA_STANDIN_CONTENT"], library / "EngineContent.exe")
    prefix.reg_add(RUNTIME_CLIENT, "EBWebView", RUNTIME_FOLDER)


class StandInRun:
    """One run of velmora.exe with the stand-in: its log and its cues."""

    def __init__(self, case, extra_env=None, exe=None):
        self.case = case
        folder = pathlib.Path(case.prefix.folder)
        self.log = folder / f"standin-{time.monotonic_ns()}.log"
        self.cues = folder / f"cues-{time.monotonic_ns()}.txt"
        self.log.touch()
        self.cues.touch()
        env = dict(case.prefix.env, LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8",
                   VELMORA_STANDIN_LOG=windows_path(self.log),
                   VELMORA_STANDIN_CUES=windows_path(self.cues), **(extra_env or {}))
        self.stderr = open(os.path.join(case.artifacts, "velmora-stderr.log"), "w+")
        case.addCleanup(self.stderr.close)
        self.process = subprocess.Popen(["/usr/lib/wine/wine64", exe or case.exe], env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr,
                                        start_new_session=True)
        case.addCleanup(lambda: self.process.poll() is None and
                        procs.end_process_group(self.process))
        self.exchange = 0

    def entries(self):
        return [json.loads(line) for line in self.log.read_text().splitlines() if line]

    def wait_for(self, predicate, what):
        found = procs.wait_until(lambda: [e for e in self.entries() if predicate(e)], WAIT)
        self.case.assertTrue(found, f"the stand-in never logged {what}; log: {self.entries()}")
        return found

    def cue(self, cue):
        with open(self.cues, "a") as cues:
            cues.write(json.dumps(cue) + "\n")

    def request(self, **cue):
        self.exchange += 1
        self.cue(dict(cue, cue="request", exchange=self.exchange))
        return self.exchange

    def response(self, exchange):
        return self.wait_for(lambda e: e.get("event") == "response" and
                             e.get("exchange") == exchange, f"a response to {exchange}")[0]

    def report(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def exit_code(self):
        try:
            return self.process.wait(60)
        except subprocess.TimeoutExpired:
            self.case.fail("velmora.exe did not end")


def press_close(display):
    """Closes velmora.exe's window as a person would, with Alt+F4."""
    window = display.run(["xdotool", "search", "--name", "^Velmora$"]).split()[0]
    display.run(["xdotool", "windowactivate", "--sync", window], check=False)
    display.run(["xdotool", "key", "alt+F4"])


class NetworkWatch:
    """A local port standing for the network: the stand-in connects to it
    with every request that leaves the engine unanswered."""

    def __init__(self, case):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(16)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.seen = []
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()
        case.addCleanup(self.stop)

    def _serve(self):
        while self.running:
            try:
                connection, _ = self.server.accept()
            except (socket.timeout, OSError):
                continue
            with connection:
                connection.settimeout(2)
                try:
                    self.seen.append(connection.recv(4096).decode(errors="replace"))
                except OSError:
                    self.seen.append("")

    def stop(self):
        self.running = False
        self.thread.join(5)
        self.server.close()


def header_map(block):
    headers = {}
    for line in block.split("\r\n"):
        if line:
            name, value = line.split(": ", 1)
            headers[name.lower()] = value
    return headers


class EngineBinding(WineTestCase):
    # Room for the window at a scale of 1.5.
    display_size = (2560, 1600)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        install_standin(cls.prefix)

    def probe_geometry(self, title="Velmora"):
        result = self.prefix.run([self.probe, "--geometry", title])
        if result.returncode != 0:
            return None
        return {line.split()[0]: [int(v) for v in line.split()[1:]]
                for line in result.stdout.splitlines()}

    def close_window(self):
        press_close(self.display)

    def test_engine_calls_window_answers_and_exit(self):
        run = StandInRun(self)
        run.wait_for(lambda e: e.get("call") == "Navigate", "the navigation")
        # The calls that make the web view; those the window's focus and
        # moves bring come at any time.
        calls = [e for e in run.entries() if "call" in e and e["call"] not in
                 ("MoveFocus", "NotifyParentWindowPositionChanged")]
        names = [e.get("call") for e in calls]

        # The environment: installed runtime, the argument text, the user's
        # display language, the profile folder.
        created = calls[0]
        self.assertEqual(created["call"], "CreateWebViewEnvironmentWithOptionsInternal")
        self.assertEqual(created["runtime_type"], 0)
        self.assertTrue(created["check_running_instance"])
        self.assertEqual(created["additional_browser_arguments"], ARGUMENTS)
        self.assertEqual(created["language"], "de-DE")
        self.assertRegex(created["user_data_folder"],
                         r"^C:\\users\\[^\\]+\\AppData\\Local\\com\.zorvan\.capsule$")

        # The controller: private mode off, on the host window; its bounds
        # are the window's client area.
        self.assertEqual(names[1:5], ["CreateCoreWebView2ControllerOptions",
                                      "put_IsInPrivateModeEnabled",
                                      "CreateCoreWebView2ControllerWithOptions",
                                      "put_Bounds"])
        self.assertFalse(calls[2]["value"])
        self.assertEqual(calls[3]["parent_class"], "VelmoraWebViewHost")
        self.assertEqual(calls[4]["bounds"], [0, 0, 1200, 800])

        # Every setting with its value, and nothing else set.
        puts = {e["call"]: e["value"] for e in calls if e.get("call", "").startswith("put_Is") or
                e.get("call", "").startswith("put_Are")}
        puts.pop("put_IsInPrivateModeEnabled")
        self.assertEqual(puts, SETTINGS)
        self.assertNotIn("put_UserAgent", names)
        self.assertEqual([e for e in calls if e.get("implemented") is False], [])

        # The page scripts before the filters, the handlers and the
        # navigation, which comes last.
        scripts = [e["script"] for e in calls if e.get("call") == "AddScriptToExecuteOnDocumentCreated"]
        self.assertGreaterEqual(len(scripts), 4)
        self.assertIn("chrome.webview.postMessage", scripts[0])
        last_script = max(i for i, n in enumerate(names) if n == "AddScriptToExecuteOnDocumentCreated")
        filter_call = "AddWebResourceRequestedFilterWithRequestSourceKinds"
        self.assertLess(last_script, names.index(filter_call))
        filters = [(e["uri"], e["context"]) for e in calls if e.get("call") == filter_call]
        self.assertCountEqual(filters, [("http://velmora.localhost/*", 0),
                                        ("http://ipc.localhost/*", 0)])
        for handler in ["add_WebResourceRequested", "add_WebMessageReceived",
                        "add_NewWindowRequested", "add_WindowCloseRequested",
                        "add_FrameCreated", "add_ContentLoading"]:
            self.assertIn(handler, names)
        self.assertEqual(names[-1], "Navigate")
        self.assertEqual(calls[-1]["uri"], os.environ["VELMORA_APP_URL"])

        # The window: 1200 x 800 at 100 %, centred on the work area, with
        # its icon as the window manager sees it, titled "Velmora".
        geometry = procs.wait_until(self.probe_geometry, WAIT)
        self.display.screenshot(os.path.join(self.artifacts, "engine-binding-window.png"))
        self.assertEqual(geometry["client"], [1200, 800])
        left, top, right, bottom = geometry["window"]
        work = geometry["work"]
        self.assertLessEqual(abs((left - work[0]) - (work[2] - right)), 1)
        self.assertLessEqual(abs((top - work[1]) - (work[3] - bottom)), 1)
        x_window = self.display.run(["xdotool", "search", "--name", "^Velmora$"]).split()[0]
        icon = self.display.run(["xprop", "-id", x_window, "_NET_WM_ICON"])
        self.assertRegex(icon, r"^_NET_WM_ICON\(CARDINAL\) = \s*Icon \(\d+ x \d+\)")

        # The asset server behind the app-local origin.
        answer = run.response(run.request(method="GET", uri="http://velmora.localhost/",
                                          headers={"Accept": "text/html"}))
        self.assertEqual(answer["status"], 200)
        self.assertEqual(answer["reason"], "OK")
        self.assertTrue(header_map(answer["headers"])["content-type"].startswith("text/html"))
        self.assertEqual(answer["body"].encode(),
                         pathlib.Path(os.environ["VELMORA_START_PAGE"]).read_bytes())

        # The IPC handler, with the key the page scripts carry.
        key = re.search(r'var invokeKey = "([^"]{20})"', "\n".join(scripts)).group(1)
        ipc = dict(method="POST", uri="http://ipc.localhost/plugin%3Awindow%7Cstart_dragging",
                   body="{}")
        ipc_headers = {"Content-Type": "application/json", "x-velmora-callback": "1",
                       "x-velmora-error": "2", "Origin": "http://velmora.localhost"}
        answer = run.response(run.request(**ipc, headers=dict(ipc_headers,
                                                              **{"x-velmora-invoke-key": key})))
        self.assertEqual(answer["status"], 200)
        headers = header_map(answer["headers"])
        self.assertEqual(headers["x-velmora-response-status"], "error")
        self.assertEqual(headers["content-type"], "application/json")
        self.assertEqual(answer["body"], json.dumps(REFUSAL))

        # A wrong key: the request is held, never answered.
        wrong = run.request(**ipc, headers=dict(ipc_headers,
                                                **{"x-velmora-invoke-key": "W" * 20}))
        run.wait_for(lambda e: e.get("call") == "GetDeferral" and e.get("exchange") == wrong,
                     "the wrong-key request held")
        time.sleep(2)
        self.assertFalse([e for e in run.entries()
                          if e.get("exchange") == wrong and e.get("event") == "response"])
        self.assertIn("invoke key did not match", run.report())
        self.assertNotIn(key, run.report())

        # The message channel: the refusal as a script that runs the error
        # callback in the page.
        message = {"cmd": "plugin:window|start_dragging", "callback": 7, "error": 8,
                   "payload": {}, "options": {}, "__VELMORA_INVOKE_KEY__": key}
        run.cue({"cue": "message", "text": json.dumps(message),
                 "source": os.environ["VELMORA_APP_URL"]})
        executed = run.wait_for(lambda e: e.get("call") == "ExecuteScript", "the channel's answer")
        self.assertIn("runCallback(8,", executed[0]["script"])
        self.assertIn(json.dumps(REFUSAL), executed[0]["script"])

        # A text longer than the limit in UTF-16 units is not copied: only
        # its size is told, on the posting document's console.
        message["payload"] = "x" * (16 * 1024 * 1024)
        run.cue({"cue": "message", "text": json.dumps(message),
                 "source": os.environ["VELMORA_APP_URL"]})
        told = run.wait_for(lambda e: e.get("call") == "ExecuteScript" and
                            "console.error" in e.get("script", ""), "the size told")
        self.assertIn("request is larger than 16777216 bytes", told[0]["script"])

        # A wrong key's body past what held requests may keep (64 KiB) is
        # released at once rather than held.
        large = run.request(method="POST", uri="http://ipc.localhost/greet",
                            body="x" * (64 * 1024 + 1), headers={
                                "Content-Type": "application/json", "x-velmora-callback": "1",
                                "x-velmora-error": "2", "Origin": os.environ["VELMORA_APP_URL"],
                                "x-velmora-invoke-key": "W" * 20})
        self.assertEqual(run.response(large)["status"], 500)

        # A new window: handled, and no web view given to it.
        run.cue({"cue": "new-window", "uri": "https://example.com/"})
        outcome = run.wait_for(lambda e: e.get("event") == "new-window", "the new-window outcome")
        self.assertEqual(outcome[0], {"event": "new-window", "handled": True,
                                      "window_given": False, "opens_window": False})

        # Files dropped on the engine's windows: on its own (left half),
        # taken by the client; on its content process's (right half), which
        # the client cannot register, refused by the engine, which was told
        # to take no drops from outside; on a window it made later, taken by
        # the client again. The engine's drop targets never get a drop.
        self.assertEqual([e["value"] for e in calls if e["call"] == "put_AllowExternalDrop"],
                         [False])
        run.wait_for(lambda e: e.get("event") == "content-window", "the content window")
        middle = (top + bottom) // 2
        quarter = (right - left) // 4
        drops = [("own window", left + quarter, None, 1),  # DROPEFFECT_COPY, the client's
                 ("content process", right - quarter, None, 0),  # DROPEFFECT_NONE
                 ("window made later", left + quarter, "add-engine-window", 1)]
        for place, x, cue, effect in drops:
            with self.subTest(drop=place):
                if cue:
                    run.cue({"cue": cue})
                    run.wait_for(lambda e: e.get("event") == "engine-window-added", "the window")
                mark = len(run.entries())
                self.display.run(["xdotool", "mousemove", str(x), str(middle)])
                run.cue({"cue": "drop", "paths": [r"C:\users\Public\dropped.txt"]})
                self.assertTrue(procs.wait_until(lambda: [e for e in run.entries()[mark:]
                                                          if e.get("event") == "drop-done"], WAIT))
                after = run.entries()[mark:]
                done = [e for e in after if e.get("event") == "drop-done"][0]
                self.assertEqual(done["effect"], effect, after)
                self.assertEqual([e for e in after if e.get("event") == "engine-drop-target"], [])
                self.assertEqual([e for e in after if e.get("call") in
                                  ("Navigate", "ExecuteScript")], [], after)
                if place == "content process":
                    self.assertTrue([e for e in after if e.get("event") == "content-drop-target"],
                                    f"the drop missed the content window: {after}")

        # The page closes its window: the web view goes, the window stays.
        run.cue({"cue": "window-close"})
        closed = run.wait_for(lambda e: e.get("call") == "Close", "the controller's close")
        self.assertTrue(closed[0]["parent_exists"])
        time.sleep(1)
        self.assertIsNone(run.process.poll())
        children = self.probe_window("Velmora")
        self.assertIsNotNone(children)
        self.assertEqual([child for child in children[1:] if child[1] == "VelmoraWebViewHost"], [])

        # Closing the window ends the program normally.
        self.close_window()
        self.assertEqual(run.exit_code(), 0, run.report())

    def start_page_side(self, withhold=()):
        """velmora.exe with the stand-in offering all but `withhold`, and a
        watched network; returns the run, the network and the invoke key."""
        network = NetworkWatch(self)
        run = StandInRun(self, {"VELMORA_STANDIN_WITHHOLD": ",".join(withhold),
                                "VELMORA_STANDIN_NETWORK_PORT": str(network.port)})
        run.wait_for(lambda e: e.get("call") == "Navigate", "the navigation")
        scripts = [e["script"] for e in run.entries()
                   if e.get("call") == "AddScriptToExecuteOnDocumentCreated"]
        key = re.search(r'var invokeKey = "([^"]{20})"', "\n".join(scripts)).group(1)
        return run, network, key

    @staticmethod
    def ipc_cue(key, origin, requester="top", body="{}", header_case=str):
        headers = {header_case(name): value for name, value in {
            "Content-Type": "application/json", "x-velmora-callback": "1",
            "x-velmora-error": "2", "Origin": origin, "x-velmora-invoke-key": key}.items()}
        cue = dict(method="POST", uri="http://ipc.localhost/plugin%3Awindow%7Cstart_dragging",
                   headers=headers, requester=requester)
        if body is not None:
            cue["body"] = body
        return cue

    @staticmethod
    def channel_cue(key, source, frame=None):
        message = {"cmd": "plugin:window|start_dragging", "callback": 7, "error": 8,
                   "payload": {}, "options": {}, "__VELMORA_INVOKE_KEY__": key}
        cue = {"cue": "message", "text": json.dumps(message), "source": source}
        if frame is not None:
            cue["frame"] = frame
        return cue

    def assert_refused(self, answer, readable=True):
        self.assertEqual(answer["status"], 200, answer)
        self.assertEqual(answer["reason"], "OK")
        self.assertEqual(header_map(answer["headers"])["x-velmora-response-status"], "error")
        self.assertEqual(answer["body"], json.dumps(REFUSAL))
        self.assertEqual(answer.get("cors_readable"), readable, answer)

    def test_frames_documents_and_requests_as_the_engine_sends_them(self):
        app = os.environ["VELMORA_APP_URL"]
        app_origin = "{0.scheme}://{0.netloc}".format(urllib.parse.urlsplit(app))
        frame_page = "https://frames.example/inner.html"
        run = None
        for withhold in [(), ("ICoreWebView2_22", "ICoreWebView2Frame7",
                              "ICoreWebView2Controller4")]:
            # A run that failed leaves its window; the next closes its own.
            if run is not None and run.process.poll() is None:
                procs.end_process_group(run.process)
            with self.subTest(withhold=withhold):
                run, network, key = self.start_page_side(withhold)
                names = [e.get("call") for e in run.entries()]
                self.assertEqual([e for e in run.entries() if e.get("implemented") is False], [])

                # Every requester's requests to the shell's addresses, where
                # the runtime can filter by requester; the plain filter else.
                by_kinds = [(e["uri"], e["kinds"]) for e in run.entries() if e.get("call") ==
                            "AddWebResourceRequestedFilterWithRequestSourceKinds"]
                plain = [e["uri"] for e in run.entries()
                         if e.get("call") == "AddWebResourceRequestedFilter"]
                origins = ["http://velmora.localhost/*", "http://ipc.localhost/*"]
                if "ICoreWebView2_22" in withhold:
                    self.assertEqual(by_kinds, [])
                    self.assertCountEqual(plain, origins)
                else:
                    self.assertCountEqual(by_kinds, [(o, 7) for o in origins])
                    self.assertEqual(plain, [])
                self.assertIn("add_FrameCreated", names)
                self.assertIn("add_ContentLoading", names)
                # External drops are turned off where the runtime can.
                self.assertEqual(names.count("put_AllowExternalDrop"),
                                 0 if "ICoreWebView2Controller4" in withhold else 1)

                # A frame's channel call: refused with the gate's text in that
                # frame, through the frame's own script call; nothing in the
                # top-level document.
                run.cue({"cue": "frame", "frame": 1, "name": "inner"})
                run.wait_for(lambda e: e.get("call") == "Frame.add_WebMessageReceived" and
                             e.get("frame") == 1, "the frame's message handler")
                run.cue(self.channel_cue(key, frame_page, frame=1))
                answered = run.wait_for(lambda e: e.get("call") == "Frame.ExecuteScript" and
                                        e.get("frame") == 1, "the frame's answer")
                self.assertIn("runCallback(8,", answered[0]["script"])
                self.assertIn("not allowed by ACL", answered[0]["script"])

                # A frame within that frame: followed where the runtime
                # announces it through its parent.
                run.cue({"cue": "frame", "frame": 2, "parent": 1})
                if "ICoreWebView2Frame7" in withhold:
                    run.wait_for(lambda e: e.get("event") == "frame-untracked" and
                                 e.get("frame") == 2, "the nested frame unannounced")
                else:
                    run.wait_for(lambda e: e.get("call") == "Frame.add_WebMessageReceived" and
                                 e.get("frame") == 2, "the nested frame's message handler")
                    run.cue(self.channel_cue(key, frame_page + "#nested", frame=2))
                    run.wait_for(lambda e: e.get("call") == "Frame.ExecuteScript" and
                                 e.get("frame") == 2, "the nested frame's answer")
                time.sleep(1)
                self.assertFalse([e for e in run.entries() if e.get("call") == "ExecuteScript"])

                # A frame's IPC request: from a frame of another origin where
                # the runtime filters by requester, from a same-origin frame
                # where only the plain filter is there.
                if "ICoreWebView2_22" in withhold:
                    cue = self.ipc_cue(key, app_origin, requester="same-origin-frame")
                else:
                    cue = self.ipc_cue(key, "https://frames.example",
                                       requester="cross-origin-frame")
                answer = run.response(run.request(**cue))
                self.assertEqual(answer["status"], 200, answer)
                self.assertEqual(header_map(answer["headers"])["x-velmora-response-status"],
                                 "error")

                # From the web application's https page: the preflight, then
                # the POST, answered with the refusal and its status header,
                # which the page may read.
                exchange = run.request(**self.ipc_cue(key, app_origin))
                preflight = run.wait_for(lambda e: e.get("event") == "preflight" and
                                         e.get("exchange") == exchange, "the preflight")[0]
                self.assertEqual(preflight["status"], 200, preflight)
                self.assertTrue(preflight["cors_readable"])
                self.assert_refused(run.response(exchange))
                order = [e.get("event") for e in run.entries() if e.get("exchange") == exchange
                         and e.get("event") in ("preflight", "response")]
                self.assertEqual(order, ["preflight", "response"])

                # No content stream at all: the empty body, and header names
                # in other letter cases.
                self.assert_refused(run.response(run.request(
                    **self.ipc_cue(key, app_origin, body=None))))
                self.assert_refused(run.response(run.request(
                    **self.ipc_cue(key, app_origin, header_case=str.upper))))
                self.assert_refused(run.response(run.request(
                    **self.ipc_cue(key, app_origin, header_case=str.lower))))

                # A wrong key is held; a navigation within the document keeps
                # it, a new document releases it: closed, not sent on.
                wrong = run.request(**self.ipc_cue("W" * 20, app_origin))
                run.wait_for(lambda e: e.get("call") == "GetDeferral" and
                             e.get("exchange") == wrong, "the wrong-key request held")
                run.cue({"cue": "navigate", "uri": app + "#part", "same_document": True})
                run.wait_for(lambda e: e.get("event") == "navigation" and
                             e.get("name") == "HistoryChanged", "the fragment navigation")
                time.sleep(1)
                self.assertFalse([e for e in run.entries() if e.get("exchange") == wrong and
                                  e.get("event") == "response"])
                run.cue({"cue": "navigate", "uri": app})
                released = run.response(wrong)
                self.assertEqual(released["status"], 500, released)
                self.assertEqual(released["reason"], "Internal Server Error")
                self.assertFalse(released["cors_readable"])

                # A response that cannot be made: a bare 500 instead; when
                # not even that can be made, the request stays with the
                # engine.
                asset = dict(method="GET", uri="http://velmora.localhost/index.html")
                run.cue({"cue": "fail-responses", "count": 1})
                failed = run.response(run.request(**asset))
                self.assertEqual((failed.get("status"), failed.get("reason"), failed.get("body")),
                                 (500, "Internal Server Error", ""))
                run.cue({"cue": "fail-responses", "count": 1000})
                kept = run.request(**asset)
                run.wait_for(lambda e: e.get("call") == "GetDeferral" and
                             e.get("exchange") == kept, "the unanswerable request kept")
                time.sleep(2)
                self.assertFalse([e for e in run.entries() if e.get("exchange") == kept and
                                  e.get("event") == "response"])

                # Nothing of it reached the network.
                self.assertEqual([e for e in run.entries() if e.get("event") == "network"], [])
                self.assertEqual(network.seen, [])

                # The watch itself: an address that is not the shell's goes
                # to the network, and the port sees it.
                run.request(method="GET", uri="http://elsewhere.example/")
                self.assertTrue(procs.wait_until(lambda: network.seen, WAIT), "no connection")
                self.assertTrue(network.seen[0].startswith("GET http://elsewhere.example/ "))

                self.close_window()
                self.assertEqual(run.exit_code(), 0, run.report())

    def test_without_frame_objects_frames_are_not_followed(self):
        run, _, key = self.start_page_side(("ICoreWebView2_4",))
        self.assertNotIn("add_FrameCreated", [e.get("call") for e in run.entries()])
        run.cue({"cue": "frame", "frame": 1})
        run.wait_for(lambda e: e.get("event") == "frame-untracked", "the frame unannounced")
        # The top-level document is answered as before.
        run.cue(self.channel_cue(key, os.environ["VELMORA_APP_URL"]))
        executed = run.wait_for(lambda e: e.get("call") == "ExecuteScript", "the answer")
        self.assertIn(json.dumps(REFUSAL), executed[0]["script"])
        self.close_window()
        self.assertEqual(run.exit_code(), 0, run.report())

    def calls_after(self, run, mark, name):
        return [e for e in run.entries()[mark:] if e.get("call") == name]

    def test_window_focus_moves_minimise_and_restore(self):
        run = StandInRun(self)
        run.wait_for(lambda e: e.get("call") == "Navigate", "the navigation")
        # On screen before the engine's controller was there.
        ready = [e for e in run.entries() if e.get("event") == "controller-ready"]
        self.assertEqual([e["window_visible"] for e in ready], [True], ready)
        # The first start: the page has the keyboard without a click.
        focus = run.wait_for(lambda e: e.get("call") == "MoveFocus", "the first focus")
        self.assertEqual(focus[0]["reason"], 0)  # COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC
        window = self.display.run(["xdotool", "search", "--name", "^Velmora$"]).split()[0]
        other = subprocess.Popen(["xmessage", "-title", "other window", "another window"],
                                 env=dict(os.environ, **self.display.env()),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        other_window = procs.wait_until(lambda: self.display.run(
            ["xdotool", "search", "--name", "^other window$"], check=False).split(), WAIT)
        self.assertTrue(other_window, "the other window never appeared")

        # Another window had the keyboard; back to ours: the page has it.
        self.display.run(["xdotool", "windowactivate", "--sync", other_window[0]], check=False)
        time.sleep(1)
        mark = len(run.entries())
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.assertTrue(procs.wait_until(lambda: self.calls_after(run, mark, "MoveFocus"), WAIT),
                        f"no focus after activation: {run.entries()[mark:]}")

        # Moved: the engine is told where its pop-ups go now.
        mark = len(run.entries())
        self.display.run(["xdotool", "windowmove", "--sync", window, "40", "60"], check=False)
        self.assertTrue(procs.wait_until(lambda: self.calls_after(
            run, mark, "NotifyParentWindowPositionChanged"), WAIT),
            f"no move notification: {run.entries()[mark:]}")

        # Minimised: not drawn, its bounds kept as they were.
        bounds = [e["bounds"] for e in run.entries() if e.get("call") == "put_Bounds"][-1]
        self.assertGreater(bounds[2] - bounds[0], 0)
        mark = len(run.entries())
        self.display.run(["xdotool", "windowminimize", "--sync", window], check=False)
        hidden = procs.wait_until(lambda: [e for e in self.calls_after(run, mark, "put_IsVisible")
                                           if e["value"] is False], WAIT)
        self.assertTrue(hidden, f"not hidden when minimised: {run.entries()[mark:]}")
        time.sleep(1)
        self.assertEqual([e["bounds"] for e in self.calls_after(run, mark, "put_Bounds")
                          if e["bounds"] != bounds], [])

        # Restored: the bounds, then drawn again, and the keyboard back.
        mark = len(run.entries())
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        shown = procs.wait_until(lambda: [e for e in self.calls_after(run, mark, "put_IsVisible")
                                          if e["value"] is True], WAIT)
        self.assertTrue(shown, f"not shown when restored: {run.entries()[mark:]}")
        restored = [e for e in run.entries()[mark:]
                    if e.get("call") in ("put_Bounds", "put_IsVisible")]
        self.assertEqual(restored[-2:], [{"call": "put_Bounds", "bounds": bounds},
                                         {"call": "put_IsVisible", "value": True}])
        self.assertTrue(procs.wait_until(lambda: self.calls_after(run, mark, "MoveFocus"), WAIT))

        self.close_window()
        self.assertEqual(run.exit_code(), 0, run.report())

    def test_engine_process_failures_are_recovered_as_documented(self):
        run, _, key = self.start_page_side()
        app = os.environ["VELMORA_APP_URL"]
        # COREWEBVIEW2_PROCESS_FAILED_KIND: what the host does for each.
        cases = [(1, "reload", "the page's process ended"),
                 (2, "reload", "the page stopped responding"),
                 (3, None, "kind 3"), (4, None, "kind 4"), (6, None, "kind 6"), (9, None, "kind 9"),
                 (0, "make again", "the engine's browser process ended")]
        for kind, recovery, line in cases:
            with self.subTest(kind=kind):
                mark = len(run.entries())
                run.cue({"cue": "process-failed", "kind": kind})
                # One line on stderr for each.
                self.assertTrue(procs.wait_until(lambda: line in run.report(), WAIT),
                                run.report())
                self.assertEqual(len([text for text in run.report().splitlines()
                                      if line in text]), 1, run.report())
                if recovery == "make again":
                    # A new environment, controller and web view, given the
                    # same scripts and filters and sent to the app's address.
                    navigated = procs.wait_until(
                        lambda: self.calls_after(run, mark, "Navigate"), WAIT)
                    self.assertTrue(navigated, f"not made again: {run.entries()[mark:]}")
                    self.assertEqual(navigated[0]["uri"], app)
                    again = [e.get("call") for e in run.entries()[mark:]]
                    for call in ("CreateWebViewEnvironmentWithOptionsInternal",
                                 "CreateCoreWebView2ControllerWithOptions",
                                 "AddScriptToExecuteOnDocumentCreated",
                                 "AddWebResourceRequestedFilterWithRequestSourceKinds",
                                 "add_WebResourceRequested", "add_ProcessFailed"):
                        self.assertIn(call, again)
                    # The new web view answers the page's IPC requests.
                    answer = run.response(run.request(**self.ipc_cue(
                        key, "{0.scheme}://{0.netloc}".format(urllib.parse.urlsplit(app)))))
                    self.assert_refused(answer)
                else:
                    time.sleep(0.5)
                    reloads = self.calls_after(run, mark, "Reload")
                    self.assertEqual(len(reloads), 1 if recovery == "reload" else 0,
                                     run.entries()[mark:])
                    self.assertEqual(self.calls_after(
                        run, mark, "CreateWebViewEnvironmentWithOptionsInternal"), [])
        self.close_window()
        self.assertEqual(run.exit_code(), 0, run.report())

    def test_web_view_that_cannot_be_made_again_is_a_fatal_stop(self):
        run = StandInRun(self)
        run.wait_for(lambda e: e.get("call") == "Navigate", "the navigation")
        run.cue({"cue": "process-failed", "kind": 0, "restart": "fails"})
        code = run.exit_code()
        report = run.report()
        self.assertEqual(code, 101, report)
        self.assertIn('cannot make the web view "main" again after the engine closed it: '
                      "cannot create the WebView2 environment", report)

    def test_silent_engine_is_a_fatal_stop_naming_the_step(self):
        bound = int(os.environ["VELMORA_TEST_ENGINE_ANSWER_BOUND"])
        for silent, step in [("environment", "create the WebView2 environment"),
                             ("controller", "create the WebView2 controller"),
                             ("script", "add a page script")]:
            with self.subTest(silent=silent):
                run = StandInRun(self, {"VELMORA_STANDIN_SILENT": silent},
                                 exe=os.environ["VELMORA_EXE_SHORT_WAIT"])
                started = time.monotonic()
                code = run.exit_code()
                report = run.report()
                self.assertEqual(code, 101, report)
                self.assertIn(f"cannot {step}: the engine gave no answer within {bound} s",
                              report)
                self.assertGreaterEqual(time.monotonic() - started, bound)

    def test_closing_the_window_while_the_engine_starts_ends_normally(self):
        run = StandInRun(self, {"VELMORA_STANDIN_SILENT": "environment"})
        run.wait_for(lambda e: e.get("call") == "CreateWebViewEnvironmentWithOptionsInternal",
                     "the environment's creation")
        self.close_window()
        code = run.exit_code()
        report = run.report()
        self.assertEqual(code, 0, report)
        self.assertNotIn("Failed to setup app", report)

    def test_failing_environment_is_a_fatal_stop(self):
        run = StandInRun(self, {"VELMORA_STANDIN_FAIL": "environment"})
        code = run.exit_code()
        report = run.report()
        self.assertEqual(code, 101, report)
        self.assertIn("Failed to setup app: ", report)
        self.assertIn("cannot create the WebView2 environment", report)


class EngineBindingAtScale(EngineBinding):
    """The same program in a prefix whose display scale is 1.5 (144 DPI),
    set before the program first runs there."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        result = cls.prefix.run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                                 "/t", "REG_DWORD", "/d", "144", "/f"])
        if result.returncode != 0:
            raise RuntimeError(f"cannot set the display scale: {result.stderr}")

    # Only the scale's own case runs here.
    test_engine_calls_window_answers_and_exit = None
    test_failing_environment_is_a_fatal_stop = None
    test_frames_documents_and_requests_as_the_engine_sends_them = None
    test_without_frame_objects_frames_are_not_followed = None
    test_window_focus_moves_minimise_and_restore = None
    test_engine_process_failures_are_recovered_as_documented = None
    test_silent_engine_is_a_fatal_stop_naming_the_step = None
    test_closing_the_window_while_the_engine_starts_ends_normally = None
    test_web_view_that_cannot_be_made_again_is_a_fatal_stop = None

    def test_window_at_a_scale_of_one_and_a_half(self):
        run = StandInRun(self)
        run.wait_for(lambda e: e.get("call") == "Navigate", "the navigation")
        geometry = procs.wait_until(self.probe_geometry, WAIT)
        self.assertEqual(geometry["dpi"], [144], geometry)
        self.assertEqual(geometry["client"], [1800, 1200], geometry)
        bounds = [e["bounds"] for e in run.entries() if e.get("call") == "put_Bounds"]
        self.assertEqual(bounds[0], [0, 0, 1800, 1200])
        self.close_window()
        self.assertEqual(run.exit_code(), 0, run.report())


if __name__ == "__main__":
    unittest.main()
