#!/usr/bin/env bash
# Sets up the project, builds it (Release) and runs every check: unit,
# conformance and end-to-end tests (the real client under Xvfb, and the page
# contract in Chromium), formatting, clang-tidy, the unit and conformance
# tests under ASan + UBSan, a short fuzz run of every target, the Windows
# program under Wine, both packages, and that the shipped files build bit for
# bit the same a second time.
# Each stage's time is printed; a failed stage fails the run, after the
# stages that do not depend on it have run too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

failed=()
# CPU time of the finished children of the shell with process id $1, in
# clock ticks: on a busy machine it tells more about a stage's cost than the
# time on the clock.
child_cpu_ticks() {
  local stat
  read -r stat </proc/"$1"/stat
  read -r -a stat <<<"${stat##*) }"
  echo $((stat[13] + stat[14]))  # cutime and cstime, fields 16 and 17
}
# stage NAME COMMAND...: runs one stage, prints its duration, notes a failure.
stage() {
  local name=$1 started=$SECONDS cpu_started status=0 shell=$BASHPID
  cpu_started=$(child_cpu_ticks "$shell")
  shift
  echo "== $name"
  "$@" || status=$?
  echo "== $name: $((SECONDS - started)) s, CPU $((($(child_cpu_ticks "$shell") - cpu_started) / $(getconf CLK_TCK))) s$( ((status)) && echo ", FAILED")"
  ((status == 0)) || failed+=("$name")
  return 0
}
tests_in() { (cd "$1" && shift && ctest --output-on-failure "$@"); }
# in_background NAME COMMAND...: runs a stage beside the ones that follow, at
# the lowest priority, its output kept until finish_background prints it.
declare -A background_pids background_logs
in_background() {
  local name=$1 log
  log=$(mktemp)
  (
    renice -n 19 -p "$BASHPID" >/dev/null  # before any child starts, so all inherit it
    failed=()
    stage "$@"
    ((${#failed[@]} == 0))
  ) >"$log" 2>&1 &
  background_pids[$name]=$! background_logs[$name]=$log
  echo "== $name: started beside the next stages"
}
finish_background() {
  local name=$1 status=0
  wait "${background_pids[$name]}" || status=$?
  cat "${background_logs[$name]}"
  rm -f "${background_logs[$name]}"
  ((status == 0)) || failed+=("$name")
}

# Release, as a packager builds it: the tests run against the optimised
# program, and the benchmarks are meaningful.
stage "set-up and build" "$root/scripts/setup.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
if ((${#failed[@]})); then
  echo "== the build failed; no further stage can run" >&2
  exit 1
fi
stage "unit and conformance tests" tests_in "$root/build" -j "$(nproc)" -LE e2e
# The end-to-end tests mostly wait on the engine and leave the CPU about four
# fifths idle; clang-tidy, which needs only build/'s compile commands and
# generated headers, takes that time, yielding to the tests.
in_background "clang-tidy" "$root/scripts/lint.sh" "$root/build"
stage "end-to-end tests" tests_in "$root/build" -L e2e
stage "format" "$root/scripts/check-format.sh"
finish_background "clang-tidy"
stage "sanitized unit and conformance tests" "$root/scripts/test-sanitized.sh" "$root/build-sanitize"
# Every libFuzzer target built with ASan + UBSan and run for 10 s from its
# seeds (scripts/fuzz-campaign.sh runs the long campaign).
stage "fuzz smoke" "$root/scripts/fuzz.sh" 10
# Further stages go here, one `stage` line each.
stage "Windows build and tests under Wine" "$root/scripts/test-windows.sh"
# The Debian package and the Windows installer, made and checked; installs and
# removes the Debian package here.
stage "packages" "$root/scripts/test-packages.sh" "$root/build" "$root/build-win"
# The shipped programs and packages built again in another folder under
# another clock, umask and locale, and compared; then a signed copy of the
# Windows release made with a throwaway certificate and checked.
stage "reproducible builds and signing" "$root/scripts/check-reproducible.sh" "$root/build" \
  "$root/build-win"

if ((${#failed[@]})); then
  printf '== FAILED: %s\n' "${failed[@]}" >&2
  echo "== ${#failed[@]} stage(s) failed after $SECONDS s" >&2
  exit 1
fi
echo "== all stages passed in $SECONDS s"
