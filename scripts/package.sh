#!/usr/bin/env bash
# Builds the Debian package zav_<version>_amd64.deb into the top folder (from a fresh clone too):
# installs what the build needs, builds the program into build-package/ (or $PACKAGE_BUILD_DIR)
# with Debian's hardening flags (dpkg-buildflags), draws the icon and the main window's
# screenshot, writes the manual page, the completion and the changelog, and runs CPack; then
# checks the package's file list against package/files.txt. Prints the package's path.
#
# Two builds of one commit give the same .deb, byte for byte, wherever the clone is: every time
# in it is SOURCE_DATE_EPOCH (by default the commit's time) and the compiler writes the paths
# of the sources relative to the top folder.
#
# Settings of the package (package/CMakeLists.txt), taken from the environment when set:
#   ZAV_MAINTAINER="Name <address>"   the Maintainer field and the changelog's signature
#   ZAV_HOMEPAGE=URL                   the Homepage field (none by default)
#   ZAV_SCREENSHOT_URL=URL             where software centres fetch the screenshot
#   ZAV_FAULT_REPORT_ADDRESS=ADDRESS   where --help and --version send faults
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${PACKAGE_BUILD_DIR:-build-package}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || true)
    # Outside a clone: the version's release date.
    [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(TZ=UTC date -d "$(sed -n \
        's|.*kVersionDate = "\(..\)/\(..\)/\(....\)".*|\3-\2-\1|p' app/Version.h)" +%s)
fi
export SOURCE_DATE_EPOCH
# What a build made under another time (the resources' times, the changelog) is made again.
if [ "$(cat "$build_dir/source-date-epoch" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then rm -rf "$build_dir"; fi
mkdir -p "$build_dir" && echo "$SOURCE_DATE_EPOCH" > "$build_dir/source-date-epoch"

# Debian's flags for a package: fortified functions, stack protector, read-only relocations
# bound at start (bindnow), position-independent code, sources' paths relative to this folder.
# -DNDEBUG as in the program's other builds.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -DNDEBUG"
ldflags=$(dpkg-buildflags --get LDFLAGS)
settings=()
for name in ZAV_MAINTAINER ZAV_HOMEPAGE ZAV_SCREENSHOT_URL ZAV_FAULT_REPORT_ADDRESS; do
    if [ -n "${!name+set}" ]; then settings+=("-D$name=${!name}"); fi
done
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DZAV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" ${settings[@]+"${settings[@]}"} >/dev/null
cmake --build "$build_dir" --parallel "${JOBS:-4}" >/dev/null
cmake --build "$build_dir" --target package_files >/dev/null
rm -rf "$build_dir/cpack"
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
