#!/usr/bin/python3
"""Round trip of a page's invoke for a refused command against a plain fetch
POST to a custom-scheme endpoint that answers a constant, in the real client.

The client runs once under a private X display against the local HTTPS test
web application; its page times both kinds of round trip, interleaved, and
reports the samples. Prints both medians and the ratio invoke / fetch.

    bench_roundtrip.py --client build/src/app/velmora
"""

import argparse
import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))

import session as session_module  # noqa: E402  (needs the path above)

LIMIT = 120.0  # seconds to wait for the page's samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    args = parser.parse_args()

    session = session_module.Session(url=session_module.app_url(args.client)).start()
    try:
        session.webapp.set_start_page("/t/roundtrip")
        mark = session.webapp.reports.last_seq
        client = session.launch(args.client, [])
        try:
            report = session.webapp.wait_for_report("roundtrip", since=mark, timeout=LIMIT)
            if report is None:
                raise SystemExit("the page sent no samples" + client.describe())
        finally:
            client.stop()
    finally:
        session.stop()

    invoke = statistics.median(report["invoke"])
    fetch = statistics.median(report["fetch"])
    print(f"invoke (refused command): median {invoke:9.1f} µs per call "
          f"({len(report['invoke'])} batches)")
    print(f"plain custom-scheme POST: median {fetch:9.1f} µs per call "
          f"({len(report['fetch'])} batches)")
    print(f"ratio invoke / fetch: {invoke / fetch:.2f} (goal: at most 1.3)")


if __name__ == "__main__":
    main()
