#!/bin/bash
# Builds what the benchmark needs into $BUILD_DIR (default build) and prints
# the size of KALVEX.COM and QORIN.COM, the cost of their runs in DOSBox,
# and how the cost of the operations grows with the environment block
# (bench/bench.py). Needs what `tools/setup.sh` installs: DOSBox, valgrind.
set -euo pipefail
usage="usage: tools/bench.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"

for tool in cmake g++ size python3 dosbox valgrind; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing; install it with: sudo bash tools/setup.sh" >&2
        exit 1
    fi
done

quiet_build "$BUILD_DIR/bench-build.log" KALVEX_com QORIN_com dos_helpers CLOCK_com EMPTY_com opcost
exec python3 bench/bench.py --build "$BUILD_DIR"
