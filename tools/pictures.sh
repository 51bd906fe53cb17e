#!/bin/bash
# Makes the pictures of docs/pictures again: qorin's help and its two aborts,
# Kalvex's banner and help, each run on DOSBox-X's Japanese DOS/V screen,
# both helps on its NEC PC-98 screen, and both helps in English (LANG=EN)
# on its IBM PC screen (needs what the DOSBox-X tests need: bash
# tools/setup.sh). Builds the programs first, into $BUILD_DIR (default
# build); prints each picture's size. The tests dosboxx.pictures and
# pc98.pictures compare new runs with these files.
set -euo pipefail
usage="usage: tools/pictures.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"
BUILD_DIR="$BUILD_DIR" bash tools/build-dos.sh >/dev/null
exec python3 harness/pictures.py make docs/pictures \
    --programs "$BUILD_DIR/dos" --helpers "$BUILD_DIR/dos/helpers"
