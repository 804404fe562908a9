#!/usr/bin/python3
"""Shows the client with the local test web application.

    demo.py CLIENT [--screenshot FILE]

Makes fresh certificates, serves the test web application on the address
compiled into the client (VELMORA_APP_URL, else its build folder's app_url.txt)
and runs the client trusting them for this run only. On a desktop ($DISPLAY set) the client
simply runs until you close it. Without a display it runs under a private
Xvfb + openbox session: once the page has drawn its first frame a screenshot is
saved and its path printed, and the window is closed. Ends with the client's
exit code; the web application stops with it.
"""

import argparse
import os
import sys
import time

import session as session_module

LIMIT = 60.0


def run_on_desktop(session, client_path):
    client = session.launch(client_path)
    print(f"velmora: running against {session.url}; close the window to stop", flush=True)
    code = client.wait(timeout=None)
    print(f"velmora: exit code {code}; output in {client.stderr_path.parent}", flush=True)
    return code


def run_headless(session, client_path, screenshot):
    client = session.launch(client_path)
    window = session.windows.wait_for_window(client.pid, LIMIT)
    report = session.webapp.wait_for_report("loaded", timeout=LIMIT)
    if window is None or report is None:
        print("velmora: the client showed no page within a minute" + client.describe(), file=sys.stderr)
        client.stop()
        return 1
    if not session.windows.wait_for_content(window, screenshot, LIMIT):
        print("velmora: the window still shows nothing but one colour", file=sys.stderr)
    print(f"velmora: showed {report['href']} in a window titled {session.windows.title(window)!r}")
    print(f"screenshot: {screenshot}", flush=True)
    session.windows.close(window)
    code = client.wait(LIMIT)
    if code is None:
        client.stop()
        code = client.returncode
    print(f"velmora: exit code {code}", flush=True)
    return code


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("client", help="the client executable")
    parser.add_argument("--screenshot", help="where to save the screenshot when there is no $DISPLAY")
    args = parser.parse_args(argv)

    headless = not os.environ.get("DISPLAY")
    screenshot = os.path.abspath(args.screenshot or time.strftime("velmora-demo-%Y%m%d-%H%M%S.png"))
    url = session_module.app_url(args.client)
    with session_module.Session(with_display=headless, url=url) as session:
        if headless:
            return run_headless(session, args.client, screenshot)
        return run_on_desktop(session, args.client)


if __name__ == "__main__":
    sys.exit(main())
