#!/bin/bash
# The scripts that build: a build folder that cannot be written ends them
# at once with one line that names the script and the folder, exit code
# 125, and nothing on standard output.
set -uo pipefail
tools="$(cd "$(dirname "$0")/../../tools" && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/file"
failures=0
for script in release.sh build-dos.sh; do
    # A folder that cannot be made (under a file), and one that exists but
    # takes no files, also for root.
    for folder in "$scratch/file/build" /proc; do
        BUILD_DIR="$folder" timeout 20 bash "$tools/$script" >"$scratch/out" 2>"$scratch/err"
        rc=$?
        got="$rc $(wc -l <"$scratch/err") $(wc -c <"$scratch/out")"
        if [ "$got" = "125 1 0" ] && grep -q "^$script: .*$folder" "$scratch/err"; then
            echo "ok   $script, BUILD_DIR=$folder"
        else
            echo "FAIL $script, BUILD_DIR=$folder: exit code, lines on the error stream, bytes on" \
                 "standard output: expected 125 1 0, got $got"
            cat "$scratch/err"
            failures=$((failures + 1))
        fi
    done
done
exit $((failures > 0))
