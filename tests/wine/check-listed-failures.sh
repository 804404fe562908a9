#!/bin/sh
# Runs the listed cases of one GoogleTest program and succeeds only when
# every one of them ran and failed, so that the list of expected failures
# cannot keep a case that passes now or no longer exists.
#   check-listed-failures.sh <runner...> -- <program> <case>...
set -u
runner=""
while [ "$1" != "--" ]; do runner="$runner $1"; shift; done
shift
program=$1
shift
filter=$(printf '%s:' "$@")
output=$($runner "$program" "--gtest_filter=${filter%:}" 2>&1)
status=0
for case in "$@"; do
  if ! printf '%s\n' "$output" | grep -q -E "^\[  FAILED  \] $case(,| \(|\$)"; then
    echo "listed as failing under Wine, but did not fail: $case"
    status=1
  fi
done
[ $status -eq 0 ] && echo "all $# listed cases fail as expected"
exit $status
