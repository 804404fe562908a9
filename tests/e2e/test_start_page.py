"""The app-local origin: whatever a page asks of it, the embedded start page
comes back, and it forwards the window to the web application."""

import time
import unittest
import urllib.parse

import session
from harness.testcase import ClientTestCase

GRACE = 3.0  # seconds given to something that must not happen, before looking
APP_LOCAL = "velmora://localhost"


def app_origin():
    """The web application's origin as the start page writes it: no trailing slash."""
    url = urllib.parse.urlsplit(session.app_url())
    return f"{url.scheme}://{url.netloc}"


def start_page_bytes():
    return ("<!DOCTYPE html>\r\n"
            "<html><head><title>Velmora</title></head>\r\n"
            f"<body><script>window.location.href='{app_origin()}'</script></body>\r\n"
            "</html>\r\n").encode()


class StartPageNavigation(ClientTestCase):
    """/t/app-local has four rows of equal height: two links to the app-local
    origin and two buttons that assign location, one row per way of leaving."""

    start_page = "/t/app-local"
    ROWS = (("root", "/"), ("deep", "/a/b/c"), ("query", "/index.html?x=1#top"),
            ("encoded", "/%69ndex.html"))

    def test_every_path_of_the_app_local_origin_forwards_to_the_web_application(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        ready = self.wait_for_report("ready", client)
        self.assertEqual(self.windows.title(window), "Velmora")
        rect = self.windows.client_rect(window)
        for row, (target, path) in enumerate(self.ROWS):
            reports_mark = self.webapp.reports.last_seq
            requests_mark = self.webapp.requests.last_seq
            self.windows.click(window, rect.width // 2, rect.height * (2 * row + 1) // 8)
            # A failed step leaves the window elsewhere: the next steps could only wait.
            leaving = self.wait_for_report("leaving", client, since=reports_mark)
            self.assertEqual((leaving["target"], leaving["to"]), (target, APP_LOCAL + path))
            self.assertEqual(leaving["token"], ready["token"])

            # The start page sends the window back to the web application's
            # origin: "/" is asked for again and a new document reports.
            again = self.wait_for_report("ready", client, since=reports_mark, page="app-local")
            self.assertNotEqual(again["token"], ready["token"])
            self.assertEqual(again["href"], app_origin() + "/")
            gets = [r["path"] for r in self.webapp.requests.since(requests_mark)
                    if r["method"] == "GET" and not r["path"].startswith("/t/")]
            self.assertEqual(gets, ["/"], f"after {APP_LOCAL + path} the web application saw "
                             "something other than one request for its root")
            self.assertEqual(self.windows.title(window), "Velmora")
            # (GTK's untitled helper windows, mapped off screen, do not count.)
            titled = [w for w in self.windows.of_process(client.pid) if self.windows.title(w)]
            self.assertEqual(titled, [window])
            ready = again

        time.sleep(GRACE)
        # The start page forwards once per visit; nothing keeps reloading.
        later = [r for r in self.webapp.reports.since(self.reports_mark)
                 if r["name"] == "ready" and r["seq"] > ready["seq"]]
        self.assertEqual(later, [])
        self.assertEqual(self.windows.title(window), "Velmora")
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


class StartPageFetch(ClientTestCase):
    """/t/app-local-fetch fetches a list of app-local paths from the web
    application's page and reports status, content type and bytes of each."""

    start_page = "/t/app-local-fetch"

    def test_every_path_yields_the_start_page(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        results = {r["path"]: r for r in self.wait_for_report("fetched", client)["results"]}
        expected_types = {"/logo.svg": "image/svg+xml"}  # the extension decides only for .svg
        for path, result in results.items():
            with self.subTest(path=path):
                self.assertNotIn("error", result, f"fetching {result['url']} failed")
                self.assertEqual(result["status"], 200)
                self.assertEqual(result["contentType"], expected_types.get(path, "text/html"))
                self.assertEqual(bytes(result["body"]), start_page_bytes(),
                                 "the body is not the start page byte for byte")
        self.assertIn("/style.css", results)  # sniffing wins over the extension there
        # Fetching is not navigating: the window stays on the page that fetched.
        self.wait_for_report("loaded", client, page="app-local-fetch")
        time.sleep(GRACE)
        loaded = [r["page"] for r in self.webapp.reports.since(self.reports_mark) if r["name"] == "loaded"]
        self.assertEqual(loaded, ["app-local-fetch"])
        self.assertEqual(self.windows.title(window), "Velmora")
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


if __name__ == "__main__":
    unittest.main()
