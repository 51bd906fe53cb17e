#!/bin/bash
# The main job in one command, on a Debian machine: installs what is
# missing (through apt-get, only the packages that are not there), builds
# KALVEX.COM and QORIN.COM, and runs a short session in a headless DOSBox
# in which both change the live shell's environment.
#
#   tools/demo.sh            (BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

bash tools/setup.sh demo
tools/build-dos.sh "$BUILD_DIR"
echo
exec python3 tools/demo.py --build "$BUILD_DIR"
