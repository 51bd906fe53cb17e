#!/bin/bash
# The main job in one command, on a Debian machine: installs what is
# missing (through apt-get, only the packages that are not there), builds
# KALVEX.COM and QORIN.COM, and runs a short session in a headless DOSBox
# in which both change the live shell's environment.
#
#   tools/demo.sh            (BUILD_DIR=build by default)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}

packages=(cmake make g++ binutils libgtest-dev python3 dosbox)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

tools/build-dos.sh "$BUILD_DIR"
echo
exec python3 tools/demo.py --build "$BUILD_DIR"
