#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), $JOBS jobs at a time (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-4}"
