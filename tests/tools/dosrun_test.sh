#!/bin/bash
# tools/dosrun: the program's own exit code comes back, on each machine; a
# command line that cannot make a run is refused at once, in one line, with
# exit code 125 and without a build. The rows of a machine layer that
# LEAVE_OUT names (as tools/test.sh takes it) are skipped with a line; a
# machine that cannot run here fails its rows.
#
#   dosrun_test.sh BUILD_DIR     (a build that holds build/dos and its helpers)
set -uo pipefail
tools="$(cd "$(dirname "$0")/../../tools" && pwd)"
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {  # what, expected, actual
    if [ "$2" = "$3" ]; then
        echo "ok   $1"
    else
        echo "FAIL $1: expected $2, got $3"
        failures=$((failures + 1))
    fi
}

machine_of() {  # the machine of a row's arguments
    local machine
    machine=$(sed -n 's/.*--machine \([a-z0-9]*\).*/\1/p' <<<"$1")
    echo "${machine:-dosbox}"
}

# Runs, side by side: the exit code is the program's, and the output names
# the machine.
runs=()
while IFS='|' read -r expected args; do
    n=${#runs[@]}
    runs+=("$expected|$args")
    if [[ " ${LEAVE_OUT:-} " == *" $(machine_of "$args") "* ]]; then
        continue
    fi
    # shellcheck disable=SC2086
    { python3 "$tools/dosrun.py" --build "$build" $args >"$scratch/out$n" 2>&1
      echo $? >"$scratch/rc$n"; } &
done <<'EOF_RUNS'
0|kalvex -e A=1
1|kalvex -e
1|kalvex -?
1|qorin
0|-s PATH= qorin C:\X
0|--keys A=1\nbye\n kalvex
0|--machine dosboxx kalvex -e A=1
1|--machine dosboxx qorin
0|--machine dosboxx --keys A=1\nbye\n kalvex
0|--machine dosboxx --keys A=1\nB=2\nC=3\nD=4\nbye\n kalvex
0|--machine dosboxx --keys A=1\nB=2\x03 kalvex
0|--machine pc98 --secondary qorin -root C:\X
0|--machine pc98 --keys A=1\nB=2\x03 kalvex
0|--machine freedos --secondary qorin -root C:\X
0|--machine freedoshigh --secondary kalvex -e -root A=1
0|--machine freedos2046high --secondary qorin -root C:\X
0|--machine msdos4 --secondary kalvex -e -root A=1
EOF_RUNS
wait
for n in "${!runs[@]}"; do
    IFS='|' read -r expected args <<<"${runs[$n]}"
    machine=$(machine_of "$args")
    if [[ " ${LEAVE_OUT:-} " == *" $machine "* ]]; then
        echo "skip dosrun $args: LEAVE_OUT names $machine"
        continue
    fi
    check "dosrun $args" "$expected" "$(cat "$scratch/rc$n")"
    grep -q "shell, $machine\]$" "$scratch/out$n" ||
        check "dosrun $args: names the machine" yes no
done

# Refused before anything is built or run: BUILD_DIR points nowhere.
while IFS='|' read -r what args; do
    # shellcheck disable=SC2086
    BUILD_DIR="$scratch/none" timeout 10 bash "$tools/dosrun.sh" $args >"$scratch/out" 2>"$scratch/err"
    rc=$?
    check "refused: $what" "125 1 no-build" \
        "$rc $(wc -l <"$scratch/err") $([ -e "$scratch/none" ] && echo built || echo no-build)"
    grep -q '^dosrun.sh: ' "$scratch/err" || check "refused: $what: names dosrun.sh" yes no
    ! grep -q Traceback "$scratch/err" || check "refused: $what: no traceback" yes no
done <<'EOF_REFUSED'
a missing input file|--input /nonexistent/edits.txt kalvex
keys that never end the input|--keys A=1\n kalvex
Ctrl-Z without an Enter|--keys A=1\n\x1a kalvex
Ctrl-C in the keyboard buffer|--keys \x03\n kalvex
more keys than the buffer holds|--keys 1234567890123456bye\n kalvex
keys for a program that reads none|--keys bye\n qorin
a definition without =|-s PATH kalvex -e A=1
a key DOSBox-X cannot type|--machine dosboxx --keys \xe9\nbye\n kalvex
EOF_REFUSED

out=$(bash "$tools/dosrun.sh" --help)
check "usage names dosrun.sh" "usage: dosrun.sh" "$(head -c 16 <<<"$out")"
# The program's command line may be empty: ARGUMENT is optional.
grep -q 'kalvex|qorin \[ARGUMENT \.\.\.\]$' <<<"$out" ||
    check "usage shows ARGUMENT as optional" yes no
for option in -s --secondary --input --keys --build --machine --dosbox --image; do
    grep -q -- "$option" <<<"$out" || check "usage describes $option" yes no
done
exit $((failures > 0))
