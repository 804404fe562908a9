#!/usr/bin/python3
"""The page bridge under load, in the real client.

1. Request load: 80,000 invokes over the IPC scheme, then 20,000 over the
   message channel (a page whose policy blocks the scheme), each run with at
   most 1,000 unsettled at once; a third refused module commands, a third
   commands that do not exist, a third raw byte payloads of 0 B to 1 MiB.
   Every promise must settle with its command's text. Prints requests per
   second, p50/p99 latency, lost and wrong answers, and the host's resident
   memory before and after (after a quiet pause), with the difference.
   "Before" is read once both transports have served a few hundred
   requests: the engine pages in the code each transport runs at its first
   use (some 7 MB of its libraries), which is not memory the run holds.
2. Wrong-key flood: a page posts wrong-key requests over both transports as
   fast as it can for 30 s; prints the host's resident memory each 5 s and
   the growth of its mean from the first half of the flood to the second.

The host is the client's own process (the engine's processes are the
engine's business). Exits non-zero when a request is lost or answered
wrongly, the memory after the load is more than 5 MB above the memory
before, or the flood's growth exceeds 5 MB.

    bench_load.py --client build/src/app/velmora
"""

import argparse
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))

import session as session_module  # noqa: E402  (needs the path above)
from harness import procs  # noqa: E402

LIMIT_MB = 5.0
FLOOD_SECONDS = 30  # as tests/webapp/pages/t/flood.html runs
QUIET_SECONDS = 3.0


def rss_mb(pid, field="VmRSS"):
    kib = procs.status_kib(pid, field)
    if kib is None:
        raise SystemExit("the client is gone")
    return kib / 1024


def rss_parts(pid):
    """The resident memory's anonymous, file-backed and shared parts, in MB."""
    return {part: rss_mb(pid, "Rss" + part.capitalize()) for part in ("anon", "file", "shmem")}


def describe_parts(parts):
    return ", ".join(f"{name} {mb:.1f}" for name, mb in parts.items())


def wait(session, client, name, mark, timeout):
    report = session.webapp.wait_for_report(name, since=mark, timeout=timeout)
    if report is None:
        raise SystemExit(f"no {name!r} report within {timeout} s" + client.describe())
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    args = parser.parse_args()

    failures = []
    with session_module.Session(url=session_module.app_url(args.client)) as session:
        # First the load, in one client run: a short run over the message
        # channel as a warm-up, then the scheme page, then the channel page
        # (each page goes on to the next when it is done).
        session.webapp.set_start_page("/t/load-warm")
        mark = session.webapp.reports.last_seq
        client = session.launch(args.client)
        try:
            mark = wait(session, client, "load", mark, 300)["seq"]
            wait(session, client, "load-ready", mark, 120)
            time.sleep(QUIET_SECONDS / 2)
            before, parts_before = rss_mb(client.pid), rss_parts(client.pid)
            scheme = wait(session, client, "load", mark, 1800)
            mark = scheme["seq"]
            wait(session, client, "load-ready", mark, 120)
            channel = wait(session, client, "load", mark, 1800)
            time.sleep(QUIET_SECONDS)
            after, parts_after = rss_mb(client.pid), rss_parts(client.pid)
            peak = procs.status_kib(client.pid, "VmHWM") / 1024
        finally:
            client.stop()

        for report in (scheme, channel):
            print(f"{report['transport']:>16}: {report['settled']:6d} of {report['count']} settled "
                  f"in {report['seconds']:.1f} s, {report['perSecond']:.0f} requests/s, "
                  f"p50 {report['p50']:.1f} ms, p99 {report['p99']:.1f} ms, "
                  f"lost {report['lost']}, wrong {report['wrong']}, "
                  f"{report['bytesSent'] / 2**20:.0f} MiB of raw payloads")
            if report["lost"] or report["wrong"] or report["settled"] != report["count"]:
                failures.append(f"{report['transport']}: {report['wrongSamples']}")
        print(f"host RSS before {before:.1f} MB, after {after:.1f} MB, "
              f"difference {after - before:+.1f} MB (limit {LIMIT_MB} MB), peak {peak:.1f} MB")
        print(f"  of which before: {describe_parts(parts_before)}; "
              f"after: {describe_parts(parts_after)}")
        if after - before > LIMIT_MB:
            failures.append(f"RSS grew by {after - before:.1f} MB")

        # Then the wrong-key flood, in a fresh client.
        session.webapp.set_start_page("/t/flood")
        mark = session.webapp.reports.last_seq
        client = session.launch(args.client)
        try:
            wait(session, client, "flood-start", mark, 120)
            samples = []
            for second in range(1, FLOOD_SECONDS + 1):
                tick = session.webapp.wait_for_report("flood-tick", since=mark, timeout=60,
                                                      second=second)
                if tick is None:
                    raise SystemExit(f"no flood report for second {second}" + client.describe())
                samples.append((second, rss_mb(client.pid)))
                if second % 5 == 0 or second == 1:
                    print(f"flood {second:3d} s: host RSS {samples[-1][1]:.1f} MB; sent "
                          f"{tick['scheme']} scheme requests ({tick['released']} released), "
                          f"{tick['channel']} channel messages")
            done = wait(session, client, "flood-done", mark, 60)
            if done["answered"]:
                failures.append(f"{done['answered']} wrong-key requests were answered")
        finally:
            client.stop()
        # The host's memory swings by several MB from one second to the
        # next while the engine works; a trend shows as a later half that
        # sits higher than the earlier one.
        half = len(samples) // 2
        earlier = sum(s[1] for s in samples[:half]) / half
        later = sum(s[1] for s in samples[half:]) / (len(samples) - half)
        growth = later - earlier
        print(f"flood: host RSS mean {earlier:.1f} MB in the first {half} s, {later:.1f} MB in "
              f"the last {len(samples) - half} s: growth {growth:+.1f} MB (limit {LIMIT_MB} MB); "
              f"min {min(s[1] for s in samples):.1f} MB, max {max(s[1] for s in samples):.1f} MB")
        if growth > LIMIT_MB:
            failures.append(f"the flood grew the host by {growth:.1f} MB")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
