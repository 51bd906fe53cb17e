#!/bin/bash
# Builds the libFuzzer targets (clang, ASan and UBSan) in $BUILD_DIR-fuzz
# (BUILD_DIR defaults to build, so: build-fuzz), replays
# every input under fuzz/regressions/ that once failed, then fuzzes each
# target for SECONDS seconds, all targets at once. Fails on any finding:
# the input that broke a target is left in build-fuzz/findings/.
#
#   bash tools/fuzz.sh            # 30 s per target, as CI runs it
#   bash tools/fuzz.sh 1800       # a longer hunt: half an hour per target
#
# The corpus a run grows stays in build-fuzz/corpus/ and seeds the next run.
# A finding becomes a regression case by moving its file into
# fuzz/regressions/<target>/ under a name that tells what it broke.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: tools/fuzz.sh [SECONDS]    (30 s per target by default; env BUILD_DIR: build)"
case "${1:-}" in -h|--help) echo "$usage"; exit 0 ;; esac
seconds=${1:-30}
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }

build=${BUILD_DIR:-build}-fuzz

CXX=clang++ cmake -S . -B "$build" -DFUZZ=ON -DDOS_BUILD=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
# The build's list of the targets.
mapfile -t targets <"$build/fuzz/targets.txt"

failed=0
echo "== replaying fuzz/regressions"
for t in "${targets[@]}"; do
    inputs=(fuzz/regressions/"$t"/*)
    [ -e "${inputs[0]}" ] || continue
    if "$build/fuzz/$t" "${inputs[@]}" >"$build/$t.replay.log" 2>&1; then
        echo "$t: ${#inputs[@]} inputs pass"
    else
        echo "$t: a regression input fails again"; tail -n 30 "$build/$t.replay.log"; failed=1
    fi
done

echo "== fuzzing each target for $seconds s"
mkdir -p "$build/findings"
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    "$build/fuzz/$t" "$build/corpus/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=4096 -dict=fuzz/tokens.dict -artifact_prefix="$build/findings/$t-" \
        >"$build/$t.fuzz.log" 2>&1 &
    pids+=($!)
done
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "$t: $(grep -o 'Done [0-9]* runs' "$build/$t.fuzz.log" || echo done)"
    else
        echo "$t: FINDING"; grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$build/$t.fuzz.log" || tail -n 30 "$build/$t.fuzz.log"
        failed=1
    fi
done
exit "$failed"
