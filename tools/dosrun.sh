#!/bin/bash
# Runs one command line of either program in a headless DOSBox against a
# starting environment; prints its output, exit code and the environment
# before and after. Builds the programs first (BUILD_DIR, default build).
#
#   tools/dosrun.sh [-s NAME=value]... [--secondary] [--input FILE | --keys TEXT]
#                   kalvex|qorin [ARGUMENT]...
# Example:
#   tools/dosrun.sh -s 'PATH=C:\DOS;C:\BIN' qorin -d 'c:\bin' -a 'c:\util'
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$root/$BUILD_DIR" ;; esac
command -v dosbox >/dev/null || { echo "dosbox is missing: apt-get install dosbox (or run tools/demo.sh)" >&2; exit 2; }
"$root/tools/build-dos.sh" "$BUILD_DIR" >/dev/null
exec python3 "$root/tools/dosrun.py" --build "$BUILD_DIR" "$@"
