#!/bin/bash
# Installs, from Debian's archive, whatever the machine lacks: for the demo
# (`setup.sh demo`: build the programs, run DOSBox) or for every test
# (`setup.sh`: also clang's fuzzer and valgrind). Run as root, or with sudo.
set -euo pipefail

packages=(cmake make g++ binutils libgtest-dev python3 dosbox)
[ "${1:-all}" = demo ] || packages+=(clang libclang-rt-14-dev valgrind)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
