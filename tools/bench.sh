#!/bin/bash
# Builds what the benchmark needs into $BUILD_DIR (default build) and prints
# the size of KALVEX.COM and QORIN.COM, the cost of their runs in DOSBox,
# and how the cost of the operations grows with the environment block
# (bench/bench.py). Needs what `tools/setup.sh` installs: DOSBox, valgrind.
set -euo pipefail
usage="usage: tools/bench.sh    (env BUILD_DIR: the build folder, default build)"
case "${1:-}" in
    -h|--help) echo "$usage"; exit 0 ;;
    "") ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

for tool in cmake g++ size python3 dosbox valgrind; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing; install it with: sudo bash tools/setup.sh" >&2
        exit 1
    fi
done

mkdir -p "$BUILD_DIR"
log="$BUILD_DIR/bench-build.log"
if ! { cmake -S . -B "$BUILD_DIR" &&
       cmake --build "$BUILD_DIR" -j"$(nproc)" --target KALVEX_com QORIN_com \
           KEYS_com SCREEN_com ENVDUMP_com CLOCK_com EMPTY_com opcost; } >"$log" 2>&1; then
    cat "$log"
    echo "bench: build failed (log: $log)" >&2
    exit 1
fi
exec python3 bench/bench.py --build "$BUILD_DIR"
