#!/usr/bin/env bash
# A long fuzz campaign: every libFuzzer target, one after another, each for
# the given number of seconds (default 600), with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/fuzz.sh builds and runs them). Runs at
# the lowest CPU priority so a shared machine stays usable. Each target's
# output goes to <build>/campaign/<target>.log; a summary line per target
# (runs, coverage, corpus size, result) is printed at the end and written to
# <build>/campaign/summary.txt.
#
# The committed seed corpora are not changed; to refresh them from a run:
#   <build>/fuzz/<folder>/<target> -merge=1 fuzz/corpus/<target> <build>/corpus/<target>
#
#   scripts/fuzz-campaign.sh [seconds] [target...]
set -uo pipefail

seconds=${1:-600}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}
export VELMORA_FUZZ_BUILD_DIR=$build

if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds] [target...]" >&2
  exit 2
fi

# Build every target first (zero seconds runs nothing but the build and one
# pass over the seeds), so the campaign's clock only counts fuzzing.
if (($# > 0)); then
  targets=("$@")
else
  targets=(fuzz_url fuzz_urlpattern fuzz_bridge_ipc_request fuzz_bridge_channel_message
           fuzz_asset_server fuzz_mimesniff fuzz_wildcard)
fi
nice -n 19 "$root/scripts/fuzz.sh" 1 "${targets[@]}" >/dev/null 2>&1 || true

logs=$build/campaign
mkdir -p "$logs"
: >"$logs/summary.txt"
status=0
for target in "${targets[@]}"; do
  started=$(date -u +%H:%M:%S)
  if nice -n 19 "$root/scripts/fuzz.sh" "$seconds" "$target" >"$logs/$target.log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$logs/$target.log" | tail -n 1)
  corpus=$(find "$build/corpus/$target" -type f | wc -l)
  line="$target: $result, started $started UTC, ${seconds}s, ${runs:-?} runs, ${cov:-cov: ?}, corpus $corpus"
  echo "$line" | tee -a "$logs/summary.txt"
done
exit $status
