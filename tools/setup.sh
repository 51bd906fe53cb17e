#!/bin/bash
# Installs, from Debian's archive, whatever the machine lacks: for the demo
# (`setup.sh demo`: build the programs, run DOSBox) or for every test
# (`setup.sh`: also clang's fuzzer, valgrind, QEMU and mtools for the
# FreeDOS tests, and Node with npm for the DOSBox-X tests, whose emulator,
# the npm package pinned in harness/dosboxx, `npm ci` installs there). Run
# as root, or with sudo. Prints one line per package installed; the
# installers' own output goes to a log, shown only on a failure.
set -euo pipefail
usage="usage: tools/setup.sh [demo]    (demo: only what the demo needs)"
case "${1:-all}" in
    -h|--help) echo "$usage"; exit 0 ;;
    all|demo) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac

packages=(cmake make g++ binutils libgtest-dev python3 dosbox)
[ "${1:-all}" = demo ] || packages+=(clang libclang-rt-14-dev valgrind qemu-system-x86 mtools)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm are taken from wherever they come (another Node package
# brings its own npm, which Debian's npm conflicts with); Debian's only when
# there are none.
if [ "${1:-all}" = all ] && ! { command -v node && command -v npm; } >/dev/null; then
    missing+=(nodejs npm)
fi

# The emulator of the DOSBox-X tests, as the lock file pins it.
emulator="$(cd "$(dirname "$0")/.." && pwd)/harness/dosboxx"
emulator_missing=""
if [ "${1:-all}" = all ]; then
    want=$(sed -n 's/.*"emulators": "\(.*\)".*/\1/p' "$emulator/package.json")
    have=$(sed -n 's/^  "version": "\(.*\)".*/\1/p' \
        "$emulator/node_modules/emulators/package.json" 2>/dev/null || true)
    [ "$have" = "$want" ] || emulator_missing="emulators $want"
fi
[ ${#missing[@]} -eq 0 ] && [ -z "$emulator_missing" ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
log=$(mktemp "${TMPDIR:-/tmp}/setup-XXXXXX.log")
fail() {
    cat "$log" >&2
    echo "setup: $1 failed (log: $log)" >&2
    exit 1
}
if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -q >"$log" 2>&1 </dev/null || fail "apt-get update"
    for p in "${missing[@]}"; do
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$p" \
            >>"$log" 2>&1 </dev/null || fail "installing $p"
        echo "installed $p"
    done
fi
if [ -n "$emulator_missing" ]; then
    (cd "$emulator" && npm ci --no-audit --no-fund) >>"$log" 2>&1 </dev/null ||
        fail "npm ci in $emulator"
    echo "installed $emulator_missing (npm, in harness/dosboxx)"
fi
rm -f "$log"
