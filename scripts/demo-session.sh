#!/bin/sh
# Runs the client against the local HTTPS test web application.
#
#   scripts/demo-session.sh CLIENT [--screenshot FILE]
#
# On a desktop the client runs until its window is closed. Without $DISPLAY
# it runs under a private Xvfb + openbox session, a screenshot is saved (in
# the current folder unless --screenshot says where) and its path printed.
# Needs root or user namespaces: the test certificate authority is trusted
# inside a private mount namespace for this run only.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: demo-session.sh CLIENT [--screenshot FILE]" >&2; exit 2; }
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 "$here/../tests/e2e/demo.py" "$@"
