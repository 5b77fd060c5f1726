#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), checks that apt can install it with what it
# declares, unpacks it into a scratch root and runs the installed program from there: its help,
# a demo data folder, and its manual page.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(bash scripts/package.sh | tail -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
# What the package depends on can be installed here (a simulation: nothing changes).
if command -v apt-get >/dev/null; then
    apt-get install -s -qq "$deb" >/dev/null
fi
dpkg-deb -x "$deb" "$root"
zav="$root/usr/bin/zav"
help=$("$zav" --help)
grep -q "copia-seguranca" <<<"$help"
env QT_QPA_PLATFORM=offscreen "$zav" --data "$root/demo" --create-demo >/dev/null
test -f "$root/demo/ZAV.mdb" && test -f "$root/demo/ZAV.ini"
"$zav" --data "$root/demo" verificar >/dev/null
"$zav" --data "$root/demo" copia-seguranca --destino "$root/copia" >/dev/null
test -f "$root/copia/ZAV.mdb"
manual=$(zcat "$root/usr/share/man/man1/zav.1.gz")
grep -q '^\.SH "CÓPIAS DE SEGURANÇA"' <<<"$manual"
grep -q '^Exec=zav$' "$root/usr/share/applications/zav.desktop"
echo "package $(basename "$deb") ok"
