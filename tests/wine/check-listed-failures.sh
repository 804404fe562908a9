#!/bin/sh
# Runs the listed cases of one GoogleTest program and succeeds only when
# every one of them ran and failed, so that the list of expected failures
# cannot keep a case that passes now or no longer exists.
#   check-listed-failures.sh <runner...> -- <program> <case>...
# A run that ends before GoogleTest's closing summary (Wine failing to start
# the program, say) proves nothing either way: it is run once more, and its
# output is shown if the cases still cannot be judged.
set -u
runner=""
while [ "$1" != "--" ]; do runner="$runner $1"; shift; done
shift
program=$1
shift
filter=$(printf '%s:' "$@")

run_listed_cases() {
  output=$($runner "$program" "--gtest_filter=${filter%:}" 2>&1)
  status=$?
  printf '%s\n' "$output" | grep -q -E '^\[==========\] [0-9]+ tests? from .* ran\.'
}

if ! run_listed_cases; then
  echo "the program ended (status $status) before its summary; running it once more"
  if ! run_listed_cases; then
    echo "the program ended (status $status) before its summary again; its output:"
    printf '%s\n' "$output"
    exit 1
  fi
fi
result=0
for case in "$@"; do
  if ! printf '%s\n' "$output" | grep -q -E "^\[  FAILED  \] $case(,| \(|\$)"; then
    echo "listed as failing under Wine, but did not fail: $case"
    result=1
  fi
done
if [ $result -eq 0 ]; then
  echo "all $# listed cases fail as expected"
else
  echo "the program's output:"
  printf '%s\n' "$output"
fi
exit $result
