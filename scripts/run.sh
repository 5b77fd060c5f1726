#!/usr/bin/env bash
# Installs what is needed, builds, prepares the demo data folder and starts the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
data_dir=${ZAV_DATA:-$PWD/demo}
mkdir -p "$data_dir"
# A folder that holds a ZAV.mdb already is left as it is.
db=$(build/zav --data "$data_dir" --create-demo)
echo "Pasta de dados: $data_dir"
echo "Banco de dados: $db"
# The program wants the Brazilian short date (dd/mm/aaaa). Qt reads the locale from the
# environment itself; it is handed to the program only, so that this shell does not complain
# about a glibc locale that is not generated.
locale_env=()
case "${LC_ALL:-${LANG:-}}" in
    pt_BR*) ;;
    *) locale_env=(LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8) ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Sem tela: o programa roda sob xvfb-run."
    exec env "${locale_env[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
        build/zav --data "$data_dir" "$@"
fi
exec env "${locale_env[@]}" build/zav --data "$data_dir" "$@"
