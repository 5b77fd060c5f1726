#!/usr/bin/env bash
# Builds the Debian package zav_<version>_amd64.deb into the top folder (from a fresh clone too):
# installs what the build needs, builds into build/ (or $BUILD_DIR), draws the icon, writes the
# manual page and runs CPack; then checks the package's file list against package/files.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" --target package_files
(cd "$build_dir" && cpack -G DEB -B "$PWD/cpack" >/dev/null)
deb=$(ls "$build_dir"/cpack/zav_*_amd64.deb)
cp "$deb" .
deb=$(basename "$deb")
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [ "$listed" != "$(sort package/files.txt)" ]; then
    echo "The package's files differ from package/files.txt:" >&2
    diff <(echo "$listed") <(sort package/files.txt) >&2 || true
    exit 1
fi
echo "$PWD/$deb"
