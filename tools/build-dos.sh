#!/bin/bash
# Builds the two DOS programs and the helpers of the DOS sessions into $BUILD_DIR/dos
# (BUILD_DIR defaults to build), quietly; prints the sizes, or the log when
# it fails.
set -euo pipefail
usage="usage: tools/build-dos.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"
quiet_build "$BUILD_DIR/dos-build.log" KALVEX_com QORIN_com dos_helpers
for f in KALVEX QORIN; do
    echo "$BUILD_DIR/dos/$f.COM: $(stat -c %s "$BUILD_DIR/dos/$f.COM") bytes"
done
