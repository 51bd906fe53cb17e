#!/bin/bash
# Every script in tools/ answers -h and --help with a usage line on standard
# output and exit code 0, and builds or installs nothing: the build folder
# it is given stays absent, and no folder named after the option appears.
set -uo pipefail
tools="$(cd "$(dirname "$0")/../../tools" && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
for script in "$tools"/*.sh "$tools"/*.py; do
    name=$(basename "$script")
    case "$name" in *.py) run=(python3 "$script") ;; *) run=(bash "$script") ;; esac
    for option in -h --help; do
        build="$scratch/build-$name$option"
        out=$(cd "$scratch" && BUILD_DIR="$build" timeout 20 "${run[@]}" "$option" 2>"$scratch/err")
        rc=$?
        problem=""
        if [ $rc -ne 0 ]; then
            problem="exit code $rc"
        elif ! head -n 1 <<<"$out" | grep -q '^usage: '; then
            problem="no usage line first: $(head -n 1 <<<"$out")"
        elif [ -e "$build" ]; then
            problem="it made the build folder"
        elif [ -e "$scratch/$option" ] || [ -e "$tools/../$option" ]; then
            problem="it made a folder named $option"
        fi
        if [ -n "$problem" ]; then
            echo "FAIL $name $option: $problem"
            cat "$scratch/err"
            failures=$((failures + 1))
        else
            echo "ok   $name $option"
        fi
    done
done
exit $((failures > 0))
