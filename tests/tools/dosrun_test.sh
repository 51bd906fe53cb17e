#!/bin/bash
# tools/dosrun on one machine: the program's own exit code comes back, and
# a run that shows a text shows it whole; a command line that cannot make
# a run is refused at once, in one line, with exit code 125 and without a
# build; a line that the shell refuses as it runs is no run either (125,
# one line with the shell's words), never an exit code of the program. On
# DOSBox, also the usage. A machine that cannot run here skips the test
# (exit code 77), which tools/test.sh counts as failed.
#
#   dosrun_test.sh BUILD_DIR MACHINE    (a build that holds build/dos and its helpers)
set -uo pipefail
tools="$(cd "$(dirname "$0")/../../tools" && pwd)"
build=$1
machine=$2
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
    local named
    named=$(sed -n 's/.*--machine \([a-z0-9]*\).*/\1/p' <<<"$1")
    echo "${named:-dosbox}"
}

expand() {  # V*N in a row stands for N V's
    local text=$1 vs
    while [[ $text =~ V\*([0-9]+) ]]; do
        vs=$(printf "%${BASH_REMATCH[1]}s" "" | tr ' ' V)
        text=${text/"${BASH_REMATCH[0]}"/$vs}
    done
    echo "$text"
}

why=$(cd "$tools/../harness" && python3 -c "
import sys
from machines import machine
from sessioncore import SessionError
try:
    machine(sys.argv[1]).check()
except SessionError as e:
    print(e)" "$machine")
if [ -n "$why" ]; then
    echo "skipped: --machine $machine: $why"
    exit 77
fi

# The rows of every machine: what a run does, its exit code, its
# arguments, and a text its output must show (for 125 on the error
# stream). "run" rows are made side by side against BUILD_DIR; "refused"
# rows are refused before anything is built: BUILD_DIR points nowhere.
rows=$(grep -v '^#' <<'EOF_ROWS'
run|0|kalvex -e A=1|
run|1|kalvex -e|
run|1|kalvex -?|
run|1|qorin|
run|0|-s PATH= qorin C:\X|
run|0|--keys A=1\nbye\n kalvex|
# A tail of 126 bytes reaches the program whole, on DOSBox; on FreeDOS 2040
# one of 124 (its shell counts the blank in front of the redirection of
# standard output), and one of 125 is refused by the shell as it runs.
run|0|kalvex -e X=V*120|X=V*120
run|0|--machine freedos kalvex -e X=V*118|X=V*118
run|125|--machine freedos kalvex -e X=V*119|no run: the shell did not run the program: Line too long
run|0|--machine dosboxx kalvex -e A=1|
run|1|--machine dosboxx qorin|
run|0|--machine dosboxx --keys A=1\nbye\n kalvex|
run|0|--machine dosboxx --keys A=1\nB=2\nC=3\nD=4\nbye\n kalvex|
run|0|--machine dosboxx --keys A=1\nB=2\x03 kalvex|
run|0|--machine pc98 --secondary qorin -root C:\X|
run|0|--machine pc98 --keys A=1\nB=2\x03 kalvex|
run|0|--machine freedos --secondary qorin -root C:\X|
run|0|--machine freedoshigh --secondary kalvex -e -root A=1|
run|0|--machine freedos2046high --secondary qorin -root C:\X|
run|0|--machine msdos4 --secondary kalvex -e -root A=1|
refused|125|--input /nonexistent/edits.txt kalvex|--input /nonexistent/edits.txt
refused|125|--keys A=1\n kalvex|never end
refused|125|--keys A=1\n\x1a kalvex|Ctrl-Z
refused|125|--keys \x03\n kalvex|Ctrl-C
refused|125|--keys 1234567890123456bye\n kalvex|keyboard buffer holds 15
refused|125|--keys bye\n qorin|reads no keys
refused|125|-s PATH kalvex -e A=1|a definition is NAME=value
refused|125|kalvex -e A=1%|would take '%'
# DOS passes at most 126 bytes of tail, FreeCOM 0.82pl3 125.
refused|125|kalvex -e X=V*121|tail of 127 bytes
refused|125|--machine freedos kalvex -e X=V*120|tail of 126 bytes
refused|125|--machine freedos kalvex -e X=V*194|tail of 200 bytes
refused|125|--machine dosboxx --keys \xe9\nbye\n kalvex|
EOF_ROWS
)

runs=()
while IFS='|' read -r kind expected args shows; do
    [ "$(machine_of "$args")" = "$machine" ] || continue
    n=${#runs[@]}
    runs+=("$kind|$expected|$(expand "$args")|$(expand "$shows")")
    [ "$kind" = run ] || continue
    # shellcheck disable=SC2086
    { python3 "$tools/dosrun.py" --build "$build" $(expand "$args") >"$scratch/out$n" \
          2>"$scratch/err$n"
      echo $? >"$scratch/rc$n"; } &
done <<<"$rows"
wait
[ ${#runs[@]} -gt 0 ] || check "rows for --machine $machine" some none

for n in "${!runs[@]}"; do
    IFS='|' read -r kind expected args shows <<<"${runs[$n]}"
    what="dosrun ${args:0:60}"
    if [ "$kind" = refused ]; then
        # shellcheck disable=SC2086
        BUILD_DIR="$scratch/none" timeout 10 bash "$tools/dosrun.sh" $args >"$scratch/out$n" \
            2>"$scratch/err$n"
        rc=$?
        check "refused: $what" "125 1 no-build" \
            "$rc $(wc -l <"$scratch/err$n") $([ -e "$scratch/none" ] && echo built || echo no-build)"
        grep -q '^dosrun.sh: ' "$scratch/err$n" || check "refused: $what: names dosrun.sh" yes no
        ! grep -q Traceback "$scratch/err$n" || check "refused: $what: no traceback" yes no
        [ -z "$shows" ] || grep -qF -- "$shows" "$scratch/err$n" ||
            check "refused: $what: says why" "$shows" "$(cat "$scratch/err$n")"
        continue
    fi
    check "$what" "$expected" "$(cat "$scratch/rc$n")"
    if [ "$expected" = 125 ]; then
        check "$what: one line" 1 "$(wc -l <"$scratch/err$n")"
        grep -qF -- "$shows" "$scratch/err$n" ||
            check "$what: says why" "$shows" "$(cat "$scratch/err$n")"
        continue
    fi
    grep -q "shell, $machine\]$" "$scratch/out$n" || check "$what: names the machine" yes no
    [ -z "$shows" ] || grep -qF -- "$shows" "$scratch/out$n" ||
        check "$what: shows" "$shows" "$(cat "$scratch/out$n")"
done

if [ "$machine" = dosbox ]; then
    out=$(bash "$tools/dosrun.sh" --help)
    check "usage names dosrun.sh" "usage: dosrun.sh" "$(head -c 16 <<<"$out")"
    # The program's command line may be empty: ARGUMENT is optional.
    grep -q 'kalvex|qorin \[ARGUMENT \.\.\.\]$' <<<"$out" ||
        check "usage shows ARGUMENT as optional" yes no
    for option in -s --secondary --input --keys --build --machine --dosbox --image; do
        grep -q -- "$option" <<<"$out" || check "usage describes $option" yes no
    done
fi
exit $((failures > 0))
