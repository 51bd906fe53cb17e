#!/bin/bash
# Runs one command line of either program on a DOS machine (a headless
# DOSBox by default, or any other machine layer of the tests: a DOS kernel
# in QEMU, DOSBox-X under Node) against a starting environment; prints its
# output and the environment before and after, and exits with the
# program's own exit code. Builds the programs first, into $BUILD_DIR
# (default build), once the command line is checked.
#
#   tools/dosrun.sh [--machine NAME] [-s NAME=value]... [--secondary]
#                   [--input FILE | --keys TEXT] kalvex|qorin [ARGUMENT]...
# Example:
#   tools/dosrun.sh -s 'PATH=C:\DOS;C:\BIN' qorin -d 'c:\bin' -a 'c:\util'
# tools/dosrun.sh --help describes every option.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR=${BUILD_DIR:-build}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$root/$BUILD_DIR" ;; esac
export BUILD_DIR DOSRUN_PROG=dosrun.sh DOSRUN_BUILD=1
exec python3 "$root/tools/dosrun.py" "$@"
