#!/bin/bash
# Sets up the machine, builds everything and runs every test: the host tests,
# the tests of the real programs on every machine layer of harness/machines.py
# (DOSBox, the DOS kernels booted in QEMU, DOSBox-X under Node), the host
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# short fuzz runs. Ends with a summary of each part and "N passed, N failed";
# the exit code is 0 only when nothing failed. A machine layer whose tests
# are skipped (its emulator missing) counts as failed.
#
# BUILD_DIR (default build) is the build folder; the sanitizer build goes
# to $BUILD_DIR-asan, the fuzz build to $BUILD_DIR-fuzz. LEAVE_OUT names
# machine layers not to run, blank-separated (LEAVE_OUT="dosboxx msdos4");
# the summary names them.
set -euo pipefail
usage="usage: tools/test.sh    (env BUILD_DIR: the build folder, default build;
                      LEAVE_OUT: machine layers not to run, blank-separated)"
source "$(dirname "$0")/lib/script.sh"
jobs=$(nproc)

bash tools/setup.sh

# The machine layers in their order, each a ctest label, and their titles.
names=()
declare -A titles
while IFS=$'\t' read -r name title; do
    names+=("$name")
    titles[$name]=$title
done < <(python3 harness/machines.py)
for name in ${LEAVE_OUT:-}; do
    if [[ " ${names[*]} " != *" $name "* ]]; then
        echo "test.sh: LEAVE_OUT names no machine layer: $name (the layers: ${names[*]})" >&2
        exit 2
    fi
done

summary=()
passed=0
failed=0
# Records one part: its name, passed and failed counts, and a note.
record() {
    passed=$((passed + $2))
    failed=$((failed + $3))
    summary+=("$(printf '%-25s %4d passed, %d failed%s' "$1" "$2" "$3" "${4:+ ($4)}")")
}

# Runs ctest in folder $2 with the options after $3; records part $1 from
# ctest's own count, with the note $3.
run_ctest() {
    local part=$1 dir=$2 why=$3
    shift 3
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
    local note=$why
    [ "$skipped" -eq 0 ] || note="$skipped skipped${note:+; $note}"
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

# Counts the outcomes, in ctest's log $1, of the tests named on standard
# input: prints how many are named, passed, failed, skipped and missing
# from the log.
count_outcomes() {
    awk -v file="$1" '
        { mine[$1] = 1; named++ }
        END {
            while ((getline row < file) > 0) {
                if (row !~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) continue
                sub(/^.*Test +#[0-9]+: /, "", row)
                test = row
                sub(/ .*/, "", test)
                if (!(test in mine)) continue
                seen++
                if (row ~ /\.  *Passed /) passed++
                else if (row ~ /\*Skipped /) skipped++
                else failed++
            }
            print named + 0, passed + 0, failed + 0, skipped + 0, named - seen
        }'
}

# The names of the tests of folder $1 that ctest's options after it select.
test_names() {
    local dir=$1
    shift
    ctest --test-dir "$dir" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p'
}

# Runs the machine layers of folder $1 named after it in one ctest run, so
# that their tests share the processors; records each layer from the
# outcomes of its own tests (those of its label). A skipped test fails its
# layer: only LEAVE_OUT leaves a layer out. The setup of a fixture (the
# release packages that the install tests take) ran with the host tests,
# and counts there alone.
run_layers() {
    local dir=$1
    shift
    local log="$dir/ctest-machine-layers.log" name
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure -L "^($(IFS='|'; echo "$*"))\$" \
        -FS '.*' 2>&1 | tee "$log" || true
    for name in "$@"; do
        local named good bad skipped missing notes=()
        read -r named good bad skipped missing < <(
            test_names "$dir" -L "^$name\$" -FS '.*' | count_outcomes "$log")
        [ "$named" -gt 0 ] || { notes+=("no tests found"); bad=1; }
        [ "$skipped" -eq 0 ] || notes+=("$skipped skipped: the machine cannot run here")
        [ "$missing" -eq 0 ] || notes+=("$missing did not finish")
        record "${titles[$name]}" "$good" $((bad + skipped + missing)) \
            "$(printf '%s; ' "${notes[@]}" | sed 's/; $//')"
    done
}

# The groups that do not run on the layers named after the file $1 (its
# lines: "LAYER.GROUP: where it runs"), a line per layer and reason.
show_not_run() {
    local file=$1
    shift
    local name
    for name in "$@"; do
        awk -v layer="$name" '
            index($0, layer ".") == 1 {
                why = $0; sub(/^[^:]*: /, "", why)
                group = $0; sub(/:.*/, "", group); sub(/^[^.]*\./, "", group)
                if (why in groups) groups[why] = groups[why] ", " group
                else { order[++n] = why; groups[why] = group }
            }
            END { for (i = 1; i <= n; i++) print "  " layer ": " groups[order[i]] ": " order[i] }' \
            "$file"
    done
}

echo "== build: host tests, KALVEX.COM and QORIN.COM"
if build "$BUILD_DIR"; then
    echo "== host tests"
    # Labels are regular expressions to ctest: dosbox alone also matches
    # dosboxx.
    run_ctest "host tests" "$BUILD_DIR" "" -LE "^($(IFS='|'; echo "${names[*]}"))\$"
    running=()
    for name in "${names[@]}"; do
        [[ " ${LEAVE_OUT:-} " == *" $name "* ]] || running+=("$name")
    done
    echo "== machine layers: ${running[*]}"
    [ "${#running[@]}" -eq 0 ] || run_layers "$BUILD_DIR" "${running[@]}"
    not_run=$(show_not_run "$BUILD_DIR/tests/endtoend/not-run.txt" "${running[@]}")
    for name in "${names[@]}"; do
        [[ " ${LEAVE_OUT:-} " == *" $name "* ]] || continue
        summary+=("$(printf '%-25s left out: LEAVE_OUT names it' "${titles[$name]}")")
    done
fi

echo "== host tests under ASan and UBSan"
if build "$BUILD_DIR-asan" -DSANITIZE=ON -DDOS_BUILD=OFF; then
    # The sanitizers' build has no DOS programs (g++ -m16 takes no
    # sanitizer): the host tests that need them are left out there.
    fewer=""
    if [ -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
        fewer=$(comm -23 <(test_names "$BUILD_DIR" -LE "^($(IFS='|'; echo "${names[*]}"))\$" | sort) \
                         <(test_names "$BUILD_DIR-asan" | sort) | wc -l)
    fi
    run_ctest "sanitizer run" "$BUILD_DIR-asan" "${fewer:+$fewer host tests fewer: those of KALVEX.COM and QORIN.COM, which this build leaves out}"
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
if [ -n "${not_run:-}" ]; then
    echo "groups that do not run on every layer, and where they run:"
    echo "$not_run"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
