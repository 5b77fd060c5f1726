#!/usr/bin/env bash
# Builds the whole tree with the address and undefined-behaviour sanitizers into build-asan/
# (or $BUILD_DIR) and runs every test there. Leaks are not reported: the window system's own
# libraries keep caches for the life of the process.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build-asan}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_SANITIZE=ON >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-4}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
top=$(pwd)
cd "$build_dir"
"$top/scripts/with-server.sh" ctest --output-on-failure --parallel "$(nproc)" "$@"
