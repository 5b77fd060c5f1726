#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as Debian's tools and a new user
# would: lintian (pedantic: no tag at all), the AppStream metainfo and the desktop entry valid,
# the manual page read by groff without a warning, apt able to install it with what it declares.
# Then it unpacks the package into a scratch root and runs the installed program from there (its
# help, a demo data folder, a check, a backup, the nightly backup's units and command) and its
# bash completion. Last, the package is built
# again from a copy of this tree at another path and the two must be the same, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh lintian appstream desktop-file-utils
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
deb=$(bash scripts/package.sh | tail -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# lintian's messages on standard error. Errors, warnings and pedantic tags fail; informational
# tags are shown only: lintian guesses them from the binary's contents (fortified calls, English
# spelling of Portuguese texts), which any change of the code moves, and package/lintian-overrides
# answers those that do not apply.
lintian --pedantic --display-info --fail-on error,warning,pedantic "$deb" >&2
# What the package depends on can be installed here (a simulation: nothing changes).
if command -v apt-get >/dev/null; then
    apt-get install -s -qq "$deb" >/dev/null
fi
dpkg-deb -x "$deb" "$root"
appstreamcli validate-tree --pedantic --no-net "$root" >/dev/null
desktop-file-validate "$root/usr/share/applications/zav.desktop"
grep -q '^Exec=zav$' "$root/usr/share/applications/zav.desktop"
grep -q '<launchable type="desktop-id">zav.desktop</launchable>' "$root"/usr/share/metainfo/*.metainfo.xml
file "$root/usr/share/zav/capturas/janela-principal.png" | grep -q 'PNG image data, 1024 x 640'

zav="$root/usr/bin/zav"
help=$("$zav" --help)
grep -q "copia-seguranca" <<<"$help"
env QT_QPA_PLATFORM=offscreen "$zav" --data "$root/demo" --create-demo >/dev/null
test -f "$root/demo/ZAV.mdb" && test -f "$root/demo/ZAV.ini"
"$zav" --data "$root/demo" verificar >/dev/null
"$zav" --data "$root/demo" copia-seguranca --destino "$root/copia" >/dev/null
test -f "$root/copia/ZAV.mdb"

# The nightly backup: systemd reads its units (their program the unpacked one), and the command
# the service runs makes a dated copy each time (twice here, on the demo folder).
units="$root/usr/lib/systemd/user"
if command -v systemd-analyze >/dev/null; then
    mkdir "$root/units"
    for unit in "$units"/zav-copia-seguranca.service "$units"/zav-copia-seguranca.timer; do
        sed "s|/usr/bin/zav|$zav|" "$unit" > "$root/units/$(basename "$unit")"
    done
    systemd-analyze verify --man=no "$root"/units/*
fi
nightly=$(sed -n 's|^ExecStart=/usr/bin/zav ||p' "$units/zav-copia-seguranca.service")
read -ra nightly <<<"${nightly//%h/$root/home}"
"$zav" --data "$root/demo" "${nightly[@]}" >/dev/null
"$zav" --data "$root/demo" "${nightly[@]}" >/dev/null
test "$(find "$root/home/.local/share/zav-copias" -name 'ZAV.mdb' | wc -l)" -eq 2

# The manual page: groff reads it without a warning, and it shows its sections.
warnings=$(zcat "$root/usr/share/man/man1/zav.1.gz" | groff -man -ww -Tutf8 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings" >&2; exit 1; }
manual=$(zcat "$root/usr/share/man/man1/zav.1.gz" | groff -man -Tutf8 -P-cbou)
grep -q '^CÓPIAS DE SEGURANÇA$' <<<"$manual" && grep -q '^EXEMPLOS$' <<<"$manual"

# The completion offers the commands, and relatorio's reports after it.
completes() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zav; printf "%s\n" "${COMPREPLY[@]}"' \
        complete "$root/usr/share/bash-completion/completions/zav" "$@"
}
completes zav rel | grep -qx relatorio
completes zav relatorio '' | grep -qx bordero

# Reproducible: the same package from a copy of this tree elsewhere (the same files, the same
# SOURCE_DATE_EPOCH, a path of another length).
copy=$(mktemp -d)/outra-copia-do-zav
trap 'rm -rf "$root" "$(dirname "$copy")"' EXIT
mkdir -p "$copy"
git ls-files --cached --others --exclude-standard -z | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
    tar -xf - -C "$copy"
again=$(bash "$copy/scripts/package.sh" | tail -1)
if ! cmp -s "$deb" "$again"; then
    echo "Two builds of this tree gave different packages: $deb $again" >&2
    exit 1
fi
echo "package $(basename "$deb") ok"
