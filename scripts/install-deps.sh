#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the program and the tests need, and the ones
# named after it (the tools of one script: scripts/check-package.sh names its checkers).
set -euo pipefail
packages=(pkg-config cmake ninja-build g++ qt6-base-dev libsqlcipher-dev libssl-dev libxlsxwriter-dev sqlcipher
          fonts-liberation fonts-dejavu-core qt6-translations-l10n xvfb xauth poppler-utils imagemagick
          dpkg-dev file python3-reportlab groff-base qpdf postgresql-15 libpq-dev "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
