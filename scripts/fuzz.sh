#!/usr/bin/env bash
# Builds every libFuzzer target (the fuzz_* targets of fuzz/*/) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each one for the
# given number of seconds (default 30). fuzz/corpus/<target> seeds a target;
# new inputs go to build-fuzz/corpus/<target>, crashes to
# build-fuzz/crashes/<target>. Exits non-zero when a target fails. The bridge
# targets take inputs of up to 2 MiB and start from generated seeds nested
# 300,000 levels deep as well, since a page's request may be that deep.
#
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail

seconds=${1:-30}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}

if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds] [target...]" >&2
  exit 2
fi

# The fuzz build instruments the project libraries, and build-time tools
# (the start page, the asset table) link some of them too, so every program
# of this build links the sanitizer and coverage runtimes.
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_TEST_WEBAPP=ON -DVELMORA_APP_URL="${VELMORA_APP_URL:-}" \
  -DVELMORA_WARNINGS_AS_ERRORS=ON \
  -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_GTK=OFF \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=fuzzer-no-link,address,undefined \
  -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >/dev/null

# Every fuzz_* target the build knows, or the ones named on the command line.
if (($# > 0)); then
  targets=("$@")
else
  mapfile -t targets < <(ninja -C "$build" -t targets all |
    sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p' | sort -u)
fi
if ((${#targets[@]} == 0)); then
  echo "no fuzz_* targets found" >&2
  exit 1
fi

cmake --build "$build" --target "${targets[@]}" -j "${VELMORA_FUZZ_JOBS:-2}"

status=0
for target in "${targets[@]}"; do
  binary=$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
  if [[ -z $binary ]]; then
    echo "$target: no binary under $build/fuzz" >&2
    status=1
    continue
  fi
  work_corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$work_corpus" "$crashes"
  # The committed seeds: fuzz/corpus/<target>. libFuzzer writes new inputs
  # to the first folder only, so the committed seeds stay as they are.
  corpora=("$work_corpus")
  [[ -d $root/fuzz/corpus/$target ]] && corpora+=("$root/fuzz/corpus/$target")
  limits=()
  if [[ $target == fuzz_bridge_* ]]; then
    limits=(-max_len=2097152)
    seeds="$build/seeds/$target"
    mkdir -p "$seeds"
    python3 "$root/fuzz/bridge/deep_seeds.py" "$target" "$seeds"
    corpora+=("$seeds")
  fi

  echo "== $target: ${seconds}s, corpus ${corpora[*]}"
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" \
      -artifact_prefix="$crashes/" "${corpora[@]}"; then
    echo "== $target FAILED; reproducers in $crashes" >&2
    status=1
  fi
done
exit $status
