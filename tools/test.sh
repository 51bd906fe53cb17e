#!/bin/bash
# Sets up the machine, builds everything and runs every test: the host tests,
# the DOSBox tests of the real programs, the host tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/setup.sh

echo "== build and test: host tests, KALVEX.COM and QORIN.COM in DOSBox"
cmake -S . -B build >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== host tests under ASan and UBSan"
cmake -S . -B build-asan -DSANITIZE=ON -DDOS_BUILD=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -j "$jobs" --output-on-failure

echo "== fuzzing: regression inputs, then 30 s per target"
bash tools/fuzz.sh 30

# Every step above stops the script on a failure: reaching here means all passed.
total=0
for dir in build build-asan; do
    total=$((total + $(ctest --test-dir "$dir" -N | sed -n 's/^Total Tests: //p')))
done
echo
echo "tests: $total passed, 0 failed"
