#!/usr/bin/env bash
# Installs what is needed, builds and runs every test headless through CTest, with a throwaway
# database server for the tests that run on both engines (scripts/with-server.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
top=$(pwd)
cd build
"$top/scripts/with-server.sh" ctest --output-on-failure --parallel "$(nproc)" "$@"
