#!/bin/bash
# Sets up the machine, builds everything and runs every test: the host tests,
# the tests of the real programs in DOSBox, on FreeDOS in QEMU (with the
# primary shell low, and in upper memory) and on DOSBox-X under Node (in its
# IBM PC and its NEC PC-98 mode), the
# host tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# short fuzz runs. Ends with a summary of each part and "N passed, N failed";
# the exit code is 0 only when nothing failed.
#
# BUILD_DIR (default build) is the build folder; the sanitizer build goes
# to $BUILD_DIR-asan, the fuzz build to $BUILD_DIR-fuzz.
set -euo pipefail
usage="usage: tools/test.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"
jobs=$(nproc)

bash tools/setup.sh

summary=()
passed=0
failed=0
# Records one part: its name, passed and failed counts, and a note.
record() {
    passed=$((passed + $2))
    failed=$((failed + $3))
    summary+=("$(printf '%-19s %4d passed, %d failed%s' "$1" "$2" "$3" "${4:+ ($4)}")")
}

# Runs ctest in folder $2 with the options after it; records part $1 from
# ctest's own count.
run_ctest() {
    local part=$1 dir=$2
    shift 2
    local log="$dir/ctest-${part// /-}.log"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" 2>&1 | tee "$log" || true
    local total bad skipped
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
    bad=$(sed -n 's/.* \([0-9]*\) tests\{0,1\} failed out of .*/\1/p' "$log" | tail -n 1)
    skipped=$(grep -c '(Skipped)' "$log" || true)
    if [ -z "$total" ]; then
        if grep -q 'No tests were found' "$log"; then
            record "$part" 0 0 "none found"
        else
            record "$part" 0 1 "ctest did not finish"
        fi
        return
    fi
    local note=""
    [ "$skipped" -eq 0 ] || note="$skipped skipped"
    record "$part" $((total - bad - skipped)) "$bad" "$note"
}

# Builds folder $1, configured with the options after it; a failed build
# counts as one failure.
build() {
    local dir=$1
    shift
    if cmake -S . -B "$dir" "$@" >/dev/null && cmake --build "$dir" -j "$jobs"; then
        return 0
    fi
    record "build $dir" 0 1
    return 1
}

echo "== build: host tests, KALVEX.COM and QORIN.COM"
if build "$BUILD_DIR"; then
    echo "== host tests"
    # Labels are regular expressions to ctest: dosbox alone also matches
    # dosboxx.
    run_ctest "host tests" "$BUILD_DIR" -LE '^(dosbox|dosboxx|pc98|freedos|freedoshigh)$'
    echo "== DOSBox tests"
    run_ctest "DOSBox tests" "$BUILD_DIR" -L '^dosbox$'
    echo "== FreeDOS tests (QEMU)"
    run_ctest "FreeDOS tests" "$BUILD_DIR" -L '^freedos$'
    echo "== FreeDOS tests, shell high (QEMU)"
    run_ctest "FreeDOS, shell high" "$BUILD_DIR" -L '^freedoshigh$'
    echo "== DOSBox-X tests (Node)"
    run_ctest "DOSBox-X tests" "$BUILD_DIR" -L '^dosboxx$'
    echo "== DOSBox-X tests, PC-98 (Node)"
    run_ctest "DOSBox-X, PC-98" "$BUILD_DIR" -L '^pc98$'
fi

echo "== host tests under ASan and UBSan"
if build "$BUILD_DIR-asan" -DSANITIZE=ON -DDOS_BUILD=OFF; then
    run_ctest "sanitizer run" "$BUILD_DIR-asan"
fi

echo "== fuzzing: regression inputs, then 30 s per target"
fuzz_log="$(mktemp)"
BUILD_DIR="$BUILD_DIR" bash tools/fuzz.sh 30 2>&1 | tee "$fuzz_log" || true
fuzz_bad=$(grep -cE ': (FINDING|a regression input fails again)$' "$fuzz_log" || true)
fuzz_good=$(grep -cE ': ([0-9]+ inputs pass|Done [0-9]+ runs|done)$' "$fuzz_log" || true)
if [ $((fuzz_good + fuzz_bad)) -eq 0 ]; then
    record "fuzz runs" 0 1 "fuzz.sh ran no target"
else
    record "fuzz runs" "$fuzz_good" "$fuzz_bad" "replays and targets"
fi
rm -f "$fuzz_log"

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
