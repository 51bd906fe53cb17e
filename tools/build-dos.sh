#!/bin/bash
# Builds the two DOS programs and the helpers of the DOS sessions into $BUILD_DIR/dos
# (BUILD_DIR defaults to build), quietly; prints the sizes, or the log when
# it fails.
set -euo pipefail
usage="usage: tools/build-dos.sh    (env BUILD_DIR: the build folder, default build)"
case "${1:-}" in
    -h|--help) echo "$usage"; exit 0 ;;
    "") ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
mkdir -p "$BUILD_DIR"
log="$BUILD_DIR/dos-build.log"
if ! { cmake -S . -B "$BUILD_DIR" &&
       cmake --build "$BUILD_DIR" -j"$(nproc)" \
           --target KALVEX_com QORIN_com dos_helpers; } >"$log" 2>&1; then
    cat "$log"
    echo "build failed (log: $log)" >&2
    exit 1
fi
for f in KALVEX QORIN; do
    echo "$BUILD_DIR/dos/$f.COM: $(stat -c %s "$BUILD_DIR/dos/$f.COM") bytes"
done
