#!/bin/bash
# Installs, from Debian's archive, whatever the machine lacks: for the demo
# (`setup.sh demo`: build the programs, run DOSBox) or for every test
# (`setup.sh`: also clang's fuzzer, valgrind, and QEMU and mtools for the
# FreeDOS tests). Run as root, or with sudo. Prints one line per package
# installed; apt-get's own output goes to a log, shown only on a failure.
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
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
log=$(mktemp "${TMPDIR:-/tmp}/setup-XXXXXX.log")
fail() {
    cat "$log" >&2
    echo "setup: $1 failed (log: $log)" >&2
    exit 1
}
$sudo apt-get update -q >"$log" 2>&1 </dev/null || fail "apt-get update"
for p in "${missing[@]}"; do
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$p" \
        >>"$log" 2>&1 </dev/null || fail "installing $p"
    echo "installed $p"
done
rm -f "$log"
