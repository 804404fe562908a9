#!/usr/bin/env bash
# Builds the unit and conformance tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (no client, no benchmarks) and runs them. The
# first report of either stops the test that made it, which then fails.
#   scripts/test-sanitized.sh [build-dir]   (default: build-sanitize)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitize}
# Unoptimised: it compiles in a fraction of the time, and the sanitizers find
# the same faults. With clang, which compiles this build in about half of
# GCC's time (the GCC builds are the main and the Windows one).
"$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_BUILD_GTK=OFF -DVELMORA_BUILD_BENCH=OFF
cd "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j "$(nproc)" -LE e2e
