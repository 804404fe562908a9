#!/usr/bin/python3
"""The local HTTPS web application that the client is tested and demonstrated with.

It serves the files under pages/ and keeps two logs that tests read:

  requests  every request it answered (method, path, user agent)
  reports   the JSON bodies that pages POST to /report (see pages/t/report.js)

Routes:
  GET  /                 the start page: pages/index.html, or the page chosen
                         with set_start_page() / POST /control (tests use this,
                         because the client always opens "/")
  GET  /<path>           a file under pages/; "/t/first" also finds t/first.html
  GET  /t/tone.wav       one second of a 440 Hz tone, made on request
  POST /report           record one report
  GET  /reports?since=N  reports with seq > N, as JSON
  GET  /requests?since=N requests with seq > N, as JSON
  POST /control          {"start": "/t/first"} chooses what "/" serves

Use it in-process (WebApp) or from the command line (see main()).
Only loopback addresses are ever bound.
"""

import argparse
import http.server
import io
import json
import math
import mimetypes
import pathlib
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import wave

PAGES = pathlib.Path(__file__).resolve().parent / "pages"
DEFAULT_PORT = 47443
LOOPBACK_HOSTS = ("127.0.0.1", "::1")


def tone_wav(seconds=1.0, frequency=440, rate=8000):
    """A mono 16-bit WAV file of a sine tone at half volume."""
    frames = bytearray()
    for i in range(int(seconds * rate)):
        sample = int(16383 * math.sin(2 * math.pi * frequency * i / rate))
        frames += sample.to_bytes(2, "little", signed=True)
    out = io.BytesIO()
    with wave.open(out, "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(rate)
        wav.writeframes(bytes(frames))
    return out.getvalue()


class Log:
    """A thread-safe append-only list of records, each numbered by seq from 1."""

    def __init__(self):
        self._records = []
        self._changed = threading.Condition()

    def append(self, record):
        with self._changed:
            record = dict(record, seq=len(self._records) + 1, received=time.monotonic())
            self._records.append(record)
            self._changed.notify_all()
            return record

    def since(self, seq=0):
        with self._changed:
            return [dict(r) for r in self._records[seq:]]

    @property
    def last_seq(self):
        with self._changed:
            return len(self._records)

    def wait_for(self, match, since=0, timeout=60.0):
        """The first record after `since` for which match(record) is true, or None."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for record in self._records[since:]:
                    if match(record):
                        return dict(record)
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    return None
                self._changed.wait(remaining)


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "VelmoraTestApp/1"
    protocol_version = "HTTP/1.1"

    @property
    def app(self):
        return self.server.app

    def log_message(self, format, *args):  # noqa: A002 - signature of the base class
        if self.app.verbose:
            sys.stderr.write("webapp: " + (format % args) + "\n")

    def _record_request(self):
        self.app.requests.append({
            "method": self.command,
            "path": self.path,
            "user_agent": self.headers.get("User-Agent", ""),
        })

    def _send(self, status, body=b"", content_type="text/plain; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _send_json(self, value):
        self._send(200, json.dumps(value).encode(), "application/json")

    def _read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        self._record_request()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        since = int(query.get("since", ["0"])[0])
        if url.path == "/reports":
            return self._send_json(self.app.reports.since(since))
        if url.path == "/requests":
            return self._send_json(self.app.requests.since(since))
        if url.path == "/t/tone.wav":
            return self._send(200, tone_wav(), "audio/wav")
        page = self.app.start_page if url.path == "/" else url.path
        found = self.app.find_file(page)
        if found is None:
            return self._send(404, b"not found\n")
        content_type = mimetypes.guess_type(found.name)[0] or "application/octet-stream"
        if content_type.startswith("text/") or content_type.endswith("javascript"):
            content_type += "; charset=utf-8"
        self._send(200, found.read_bytes(), content_type)

    do_HEAD = do_GET

    def do_POST(self):
        self._record_request()
        body = self._read_body()
        path = urllib.parse.urlsplit(self.path).path
        try:
            value = json.loads(body or b"{}")
        except ValueError:
            return self._send(400, b"body is not JSON\n")
        if path == "/report" and isinstance(value, dict):
            self.app.reports.append(value)
            return self._send(204)
        if path == "/control" and isinstance(value, dict) and "start" in value:
            self.app.set_start_page(value["start"])
            return self._send(204)
        self._send(404, b"not found\n")


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False

    def __init__(self, app, address, family):
        self.address_family = family
        self.app = app
        super().__init__(address, Handler)

    def server_bind(self):
        if self.address_family == socket.AF_INET6:
            self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        super().server_bind()


class WebApp:
    """The test web application on the loopback addresses, served from threads."""

    def __init__(self, cert, key, port=DEFAULT_PORT, verbose=False):
        self.port = port
        self.verbose = verbose
        self.requests = Log()
        self.reports = Log()
        self.start_page = "/index.html"
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(str(cert), str(key))
        self._servers = []
        self._threads = []

    @property
    def url(self):
        return f"https://localhost:{self.port}/"

    def set_start_page(self, path):
        """Chooses the page that "/" serves, e.g. "/t/first"; None restores the demo page."""
        self.start_page = path or "/index.html"

    def find_file(self, url_path):
        relative = urllib.parse.unquote(url_path).lstrip("/")
        for candidate in (relative, relative + ".html"):
            path = (PAGES / candidate).resolve()
            if path.is_file() and PAGES in path.parents:
                return path
        return None

    def start(self):
        for host in LOOPBACK_HOSTS:
            family = socket.AF_INET6 if ":" in host else socket.AF_INET
            try:
                server = _Server(self, (host, self.port), family)
            except OSError as error:
                if family == socket.AF_INET6 and self._servers:
                    continue  # a machine without IPv6 loopback still gets 127.0.0.1
                self.stop()
                raise OSError(f"cannot listen on {host}:{self.port}: {error}") from error
            # The handshake happens lazily in the request's own thread, so one
            # slow client cannot hold up accept().
            server.socket = self._tls.wrap_socket(
                server.socket, server_side=True, do_handshake_on_connect=False)
            if self.port == 0:
                self.port = server.server_address[1]
            self._servers.append(server)
        for server in self._servers:
            thread = threading.Thread(target=server.serve_forever, name="webapp", daemon=True)
            thread.start()
            self._threads.append(thread)
        return self

    def stop(self):
        running = bool(self._threads)
        for server in self._servers:
            if running:
                server.shutdown()
            server.server_close()
        self._servers.clear()
        self._threads.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # Waiting helpers for tests: they return the record, or None at the time limit.

    def wait_for_report(self, name, since=0, timeout=60.0, **fields):
        def match(report):
            return report.get("name") == name and all(report.get(k) == v for k, v in fields.items())
        return self.reports.wait_for(match, since, timeout)

    def wait_for_request(self, path, since=0, timeout=60.0):
        return self.requests.wait_for(lambda r: r["path"] == path, since, timeout)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cert", required=True, help="server certificate (PEM)")
    parser.add_argument("--key", required=True, help="server private key (PEM)")
    parser.add_argument("--port", type=int, default=DEFAULT_PORT)
    parser.add_argument("--start", help='page that "/" serves instead of the demo page')
    parser.add_argument("--quiet", action="store_true", help="do not log requests")
    args = parser.parse_args(argv)

    app = WebApp(args.cert, args.key, args.port, verbose=not args.quiet)
    app.set_start_page(args.start)
    app.start()
    print(f"serving {app.url}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    finally:
        app.stop()


if __name__ == "__main__":
    main()
