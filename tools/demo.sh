#!/bin/bash
# The main job in one command, on a Debian machine: installs what is
# missing (through apt-get, only the packages that are not there), builds
# KALVEX.COM and QORIN.COM, and runs a short session in a headless DOSBox
# in which both change the live shell's environment.
#
#   tools/demo.sh            (env BUILD_DIR: the build folder, default build)
set -euo pipefail
usage="usage: tools/demo.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"
export BUILD_DIR

bash tools/setup.sh demo
bash tools/build-dos.sh
echo
exec python3 tools/demo.py --build "$BUILD_DIR"
