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
# The manual page: groff reads it without a warning, and it shows its sections.
warnings=$(zcat "$root/usr/share/man/man1/zav.1.gz" | groff -man -ww -Tutf8 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
manual=$(zcat "$root/usr/share/man/man1/zav.1.gz" | groff -man -Tutf8 -P-cbou)
grep -q '^CÓPIAS DE SEGURANÇA$' <<<"$manual" && grep -q '^EXEMPLOS$' <<<"$manual"
grep -q '^Exec=zav$' "$root/usr/share/applications/zav.desktop"
echo "package $(basename "$deb") ok"
