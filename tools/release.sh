#!/bin/bash
# Builds KALVEX.COM and QORIN.COM and writes the release package under
# $BUILD_DIR/release (BUILD_DIR defaults to build): a folder, a zip of it,
# and a source archive of the tagged tree (of HEAD when no tag points at
# HEAD). Needs only cmake, make, g++ and binutils (git for the source
# archive); GoogleTest and the tests are not needed.
set -euo pipefail
usage="usage: tools/release.sh    (env BUILD_DIR: the build folder, default build)"
case "${1:-}" in
    -h|--help) echo "$usage"; exit 0 ;;
    "") ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

mkdir -p "$BUILD_DIR"
log="$BUILD_DIR/release.log"
if ! { cmake -S . -B "$BUILD_DIR" && cmake --build "$BUILD_DIR" -j "$(nproc)" --target release; } \
        >"$log" 2>&1; then
    cat "$log"
    echo "release: build failed (log: $log)" >&2
    exit 1
fi
sed -n 's/^-- \(Release\|Source archive\|No git\|The working tree\)/\1/p' "$log"
