#!/bin/bash
# Builds KALVEX.COM and QORIN.COM and writes the release package under
# $BUILD_DIR/release (BUILD_DIR defaults to build): a folder, a zip of it,
# and a source archive of the tagged tree (of HEAD when no tag points at
# HEAD). Needs only cmake, make, g++ and binutils (git for the source
# archive); GoogleTest and the tests are not needed.
set -euo pipefail
usage="usage: tools/release.sh    (env BUILD_DIR: the build folder, default build)"
source "$(dirname "$0")/lib/script.sh"

log="$BUILD_DIR/release.log"
quiet_build "$log" release
sed -n 's/^-- \(Release\|Source archive\|No git\|The working tree\)/\1/p' "$log"
