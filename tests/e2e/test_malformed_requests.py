"""A hostile page sends the host requests of every shape the IPC scheme and
the transport parse, most of them malformed (tests/webapp/pages/t/malformed.html):
each gets its exact error text, and the client keeps answering afterwards."""

import unittest

from harness.testcase import ClientTestCase

CALLBACK_ID = "x-velmora-callback header value must be an unsigned 32-bit number"
ERROR_ID = "x-velmora-error header value must be an unsigned 32-bit number"
NO_KEY = "missing x-velmora-invoke-key header"

# The body of each raw request's status-500 text/plain answer.
RAW_ANSWERS = {
    "callbackTooBig": CALLBACK_ID,
    "callbackOf10000Digits": CALLBACK_ID,
    "callbackNegative": CALLBACK_ID,
    "callbackFraction": CALLBACK_ID,
    "callbackWord": CALLBACK_ID,
    "callbackEmpty": CALLBACK_ID,
    "errorHex": ERROR_ID,
    "errorMissing": "missing x-velmora-error header",
    "oversizedHeader": NO_KEY,
    "oversizedKeyBadCallback": CALLBACK_ID,
    "invalidUtf8Command": NO_KEY,
    "typeHtml": "content type text/html is not implemented",
    "typeForm": "content type application/x-www-form-urlencoded is not implemented",
    "typeEmpty": "unknown content type",
    "typeWithoutSubtype": "unknown content type",
    "hugeBodyNoCallback": "missing x-velmora-callback header",
}

# Well-formed but for the body, with a wrong invoke key: dropped before the
# body is read, so never answered (the engine does not tell the body's size,
# so the host does not hold the request: the page sees its load fail).
UNANSWERED = ["jsonThatIsNot", "jsonOfInvalidUtf8", "jsonCutShort"]

# Through the page's own transport, which adds the real invoke key.
TRANSPORT_ANSWERS = {
    "callbackWord": {"rejected": CALLBACK_ID},
    "callbackTooBig": {"rejected": CALLBACK_ID},
    "callbackNegative": {"rejected": CALLBACK_ID},
    "loneSurrogateCommand": {"rejected": "Command plugin:a\ufffd|b not allowed by ACL"},
    "replacementCharCommand": {"rejected": "Command plugin:a\ufffd|b not allowed by ACL"},
    "jsonTextAsBytes": {"rejected": "Command greet not found"},
    "megabyteOfBytes": {"rejected": "Command greet not found"},
}


class MalformedRequests(ClientTestCase):
    start_page = "/t/malformed"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.webapp.set_start_page(cls.start_page)
        mark = cls.webapp.reports.last_seq
        cls.client = cls.session.launch(cls.client_path)
        cls.report = cls.webapp.wait_for_report("malformed", mark, 120.0)
        cls.running_after = cls.client.running()
        cls.client_output = cls.client.describe()
        cls.client.stop()
        if cls.report is None:
            raise AssertionError("the page sent no report" + cls.client_output)

    def test_raw_requests_get_their_error_text(self):
        answers = self.report["answers"]
        for name, text in RAW_ANSWERS.items():
            with self.subTest(name):
                self.assertEqual(answers[name], {"status": 500, "contentType": "text/plain",
                                                 "body": text})

    def test_bodies_behind_a_wrong_key_are_not_read(self):
        for name in UNANSWERED:
            with self.subTest(name):
                self.assertEqual(self.report["answers"][name], {"answered": False})

    def test_transport_requests_get_their_error_text(self):
        for name, outcome in TRANSPORT_ANSWERS.items():
            with self.subTest(name):
                self.assertEqual(self.report["viaTransport"][name], outcome)

    def test_client_keeps_answering(self):
        self.assertTrue(self.running_after, self.client_output)
        self.assertEqual(self.report["after"],
                         {"rejected": "Command plugin:window|start_dragging not allowed by ACL"})


if __name__ == "__main__":
    unittest.main()
