# Sourced by the scripts of tools/ that take no arguments, never run:
#   usage="usage: tools/NAME.sh ..."; source "$(dirname "$0")/lib/script.sh"
# -h or --help prints $usage and exits 0, before anything is built or
# installed; any other argument is a usage error. Then the working folder is
# the project's root, and BUILD_DIR (from the environment, default build)
# names the build folder.
case "${1:-}" in
    -h|--help) echo "$usage"; exit 0 ;;
    "") ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
BUILD_DIR=${BUILD_DIR:-build}

# quiet_build LOG TARGET...: configures and builds TARGETs into BUILD_DIR
# with the output in LOG, which is shown only when the build fails. A build
# folder that cannot be written ends the script with one line and exit code
# 125, as dosrun.sh ends when no run was made.
quiet_build() {
    local log=$1
    shift
    if ! mkdir -p "$BUILD_DIR" 2>/dev/null || ! : 2>/dev/null >>"$log"; then
        echo "$(basename "$0"): cannot write the build folder $BUILD_DIR" >&2
        exit 125
    fi
    if ! { cmake -S . -B "$BUILD_DIR" &&
           cmake --build "$BUILD_DIR" -j "$(nproc)" --target "$@"; } >"$log" 2>&1; then
        cat "$log"
        echo "$(basename "$0"): build failed (log: $log)" >&2
        exit 1
    fi
}
