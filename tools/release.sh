#!/bin/bash
# Builds KALVEX.COM and QORIN.COM and writes the release packages under
# $BUILD_DIR/release (BUILD_DIR defaults to build): KALVEX.ZIP and QORIN.ZIP
# in the layout of FreeDOS's packages, each with the sources of HEAD, and
# each unpacked beside it. Needs only cmake, make, g++ and binutils (git
# for the sources); GoogleTest and the tests are not needed.
set -euo pipefail
usage="usage: tools/release.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"

log="$BUILD_DIR/release.log"
quiet_build "$log" release
sed -n 's/^-- \(Package\|Sources\|No git\|The working tree\)/\1/p' "$log"
