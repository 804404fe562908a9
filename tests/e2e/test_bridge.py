"""The page bridge in the real client: every command a page sends is refused or
not found, over the IPC scheme and over the message channel; the bridge object
cannot be replaced; the IPC scheme answers malformed requests with its texts."""

import json
import unittest

from harness.paths import WEBAPP
from harness.testcase import ClientTestCase

# What the bridge pages report in every engine (tests/webapp/contract); this
# client's pages have the Linux form.
BRIDGE = json.loads((WEBAPP / "contract" / "bridge.json").read_text())
EXPECTED, FORM = BRIDGE["report"], BRIDGE["forms"]["linux"]


class Bridge(ClientTestCase):
    start_page = BRIDGE["page"]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.webapp.set_start_page(cls.start_page)
        mark = cls.webapp.reports.last_seq
        client = cls.session.launch(cls.client_path)
        cls.report = cls.webapp.wait_for_report("bridge", mark, 60.0)
        cls.client_output = client.describe()
        client.stop()
        if cls.report is None:
            raise AssertionError("the bridge page sent no report" + cls.client_output)

    def test_module_command_is_refused(self):
        self.assertEqual(self.report["refused"], EXPECTED["refused"])

    def test_bare_command_is_not_found(self):
        self.assertEqual(self.report["notFound"], EXPECTED["notFound"])

    def test_metadata_names_the_main_window_and_web_view(self):
        self.assertEqual(self.report["metadata"], EXPECTED["metadata"])

    def test_module_records_and_helpers(self):
        self.assertEqual(self.report["pattern"], EXPECTED["pattern"])
        self.assertEqual(self.report["patternFrozen"], EXPECTED["patternFrozen"])
        self.assertEqual(self.report["path"], FORM["path"])
        self.assertEqual(self.report["convertFileSrc"], FORM["convertFileSrc"])
        self.assertEqual(self.report["eventModule"], EXPECTED["eventModule"])

    def test_bridge_members_cannot_be_replaced(self):
        replaced = self.report["replaced"]
        self.assertEqual([name for name, kept in replaced.items() if not kept], [])
        self.assertEqual(self.report["bridgeEnumerable"], EXPECTED["bridgeEnumerable"])

    def test_invoke_key_is_no_value_the_page_can_reach(self):
        # Every 20-character Z85 run in the values, names and function sources
        # reachable from the shell's globals, tried as the key: the host
        # answers none of them.
        key_visible = self.report["keyVisible"]
        self.assertGreater(key_visible["scanned"], 0)
        self.assertEqual(key_visible["confirmed"], [])

    def test_ipc_scheme_answers_preflight_and_refuses_other_methods(self):
        options = self.report["options"]
        self.assertEqual(options.get("status"), 200, options)
        self.assertRawMatches("get")

    def test_ipc_scheme_failures_are_plain_text(self):
        self.assertRawMatches("noKey")
        self.assertRawMatches("html")

    def assertRawMatches(self, name):
        answer = self.report[name]
        for member, value in BRIDGE["raw"][name].items():
            self.assertEqual(answer.get(member), value, f"{name}: {answer}")

    def test_request_with_a_wrong_invoke_key_gets_no_answer(self):
        self.assertEqual(self.report["wrongKey"], EXPECTED["wrongKey"])
        # One diagnostic line on standard error, naming neither key.
        self.assertIn("invoke key did not match", self.client_output)
        self.assertNotIn("WRONGWRONGWRONGWRONG", self.client_output)


class BridgeWithoutIpcScheme(ClientTestCase):
    start_page = "/t/bridge-csp"

    def test_message_channel_carries_requests_once_the_scheme_failed(self):
        client = self.launch()
        first = self.wait_for_report("bridge-csp", client, document=1)
        self.assertEqual([first["first"], first["second"], first["third"]],
                         BRIDGE["channel"]["replies"])
        # The scheme was tried once; later calls went straight to the channel.
        self.assertEqual(first["blockedAfterFirst"], 1)
        self.assertEqual(first["blockedInAll"], 1)

    def test_new_document_starts_over_with_the_ipc_scheme(self):
        client = self.launch()
        second = self.wait_for_report("bridge-csp", client, document=2)
        self.assertEqual(second["first"], BRIDGE["channel"]["replies"][0])
        self.assertEqual(second["blockedAfterFirst"], 1)
        self.assertEqual(second["blockedInAll"], 1)


class RewrittenDocument(ClientTestCase):
    """document.open() removes every listener of the document; calls made
    after it, at once or later, are still answered, over both transports."""

    def test_calls_after_document_open_are_answered(self):
        refusal = {"settled": "rejected", "value": BRIDGE["refusal"]}
        for page in ("document-open", "document-open-csp"):
            with self.subTest(page=page):
                self.webapp.set_start_page("/t/" + page)
                client = self.launch()
                report = self.wait_for_report("document-open", client, page=page)
                client.stop()
                self.assertEqual(
                    [report["before"], report["atOnce"], report["later"]], [refusal] * 3)


class FrameOnTheMessageChannel(ClientTestCase):
    """A cross-origin frame falls back to the message channel. The engine
    does not say which frame posted, so the host judges the frame's request
    as a page of an opaque origin, never as the top-level document's, and
    the frame gets the request gate's own answer."""

    start_page = "/t/bridge-frame"

    def test_frame_and_top_level_document_are_both_answered(self):
        client = self.launch()
        top = self.wait_for_report("bridge-frame", client)
        self.assertEqual(top["top"], {"ok": False, "value": "Command greet not found"})
        child = self.wait_for_report("bridge-frame-child", client)
        self.assertTrue(child["origin"].startswith("https://127.0.0.1:"), child["origin"])
        self.assertEqual(child["outcome"], {"ok": False, "value": "Command greet not found"})


class FramesOfAnotherOrigin(ClientTestCase):
    """Frames of another origin call a module command: one over the IPC
    scheme, one whose policy blocks the scheme over the message channel.
    Both get the refusal (tests/webapp/pages/t/frames.html)."""

    start_page = "/t/frames"

    def test_frames_get_the_refusal_over_both_transports(self):
        client = self.launch()
        for page, blocked in (("frame-bridge", 0), ("frame-bridge-csp", 1)):
            with self.subTest(page=page):
                report = self.wait_for_report("frame-bridge", client, page=page)
                self.assertEqual(report["reply"], {"ok": False, "value": BRIDGE["refusal"]})
                self.assertFalse(report["topLevel"])
                self.assertEqual(report["schemeBlocked"], blocked)


class ReusedFrameWindow(ClientTestCase):
    """A frame whose address is set before it is attached keeps its initial
    about:blank window for its first document, and the parent replaces fetch
    and Function.prototype.bind in that window before the document loads
    (tests/webapp/pages/t/realm-reuse.js). The frame's call is answered, and
    the host accepts no string the hooks caught as the invoke key."""

    def run_page(self, shape):
        self.webapp.set_start_page("/t/realm-reuse-" + shape)
        client = self.launch()
        return self.wait_for_report("realm-reuse", client, shape=shape)

    def assert_key_kept(self, report):
        self.assertTrue(report["windowReused"], report)
        self.assertEqual(report["outcome"], {"ok": False, "value": "Command greet not found"})
        self.assertTrue(report["hooksLive"], report)
        self.assertEqual(report["confirmed"], [])

    def test_fetch_replaced(self):
        self.assert_key_kept(self.run_page("fetch"))

    def test_bind_replaced_while_the_policy_blocks_the_ipc_scheme(self):
        self.assert_key_kept(self.run_page("bind"))

    def test_blob_child(self):
        self.assert_key_kept(self.run_page("blob"))

    def test_frame_of_another_origin_attacking_its_own_child(self):
        report = self.run_page("cross")
        self.assertTrue(report["frameOrigin"].startswith("https://127.0.0.1:"), report)
        self.assert_key_kept(report)


class HostilePage(ClientTestCase):
    """A page plants setters, getters, toJSON and the serialisation hook on
    Object.prototype and Array.prototype, and wrappers around the built-ins
    (tests/webapp/pages/t/hostile.js), then sends commands over one transport
    while they are live. The test cannot know the key, so the page asks the
    host: every 20-character Z85 run any hook caught is tried as the invoke
    key, and the host answers only a request with the right one."""

    start_page = "/t/bridge-hostile"

    def run_page(self, page):
        self.webapp.set_start_page("/t/" + page)
        client = self.launch()
        return self.wait_for_report("bridge-hostile", client, page=page)

    def assert_no_hook_saw_the_key(self, report):
        # The bridge works under the hooks, and every hook was live.
        self.assertEqual(report["replies"], BRIDGE["hostile"]["replies"])
        self.assertEqual([route for route, live in report["live"].items() if not live], [])
        self.assertGreater(report["candidates"], 0)
        self.assertEqual(report["confirmed"], [])

    def test_over_the_ipc_scheme(self):
        report = self.run_page("bridge-hostile")
        self.assertEqual(report["schemeBlocked"], 0)
        self.assert_no_hook_saw_the_key(report)

    def test_over_the_message_channel(self):
        report = self.run_page("bridge-hostile-csp")
        self.assertEqual(report["schemeBlocked"], 1)
        self.assert_no_hook_saw_the_key(report)


if __name__ == "__main__":
    unittest.main()
