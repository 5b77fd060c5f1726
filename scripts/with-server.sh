#!/usr/bin/env bash
# Runs a command with a throwaway database server for the tests that need one: the server's
# superuser connection in ZAV_TEST_SERVIDOR (the tests make a database of their own on it), the
# client library's PG* variables set, and the server dropped when the command ends, however it
# ends. As root, Debian's pg_virtualenv makes the server; as any other user, initdb and pg_ctl in a
# temporary folder, reached through a socket in that folder only. A server already named in
# ZAV_TEST_SERVIDOR is used as it is.
set -euo pipefail
if [ $# -eq 0 ]; then echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; fi
if [ -n "${ZAV_TEST_SERVIDOR:-}" ]; then exec "$@"; fi
if [ "$(id -u)" -eq 0 ] && command -v pg_virtualenv >/dev/null; then
    # pg_virtualenv sets PGHOST, PGPORT, PGUSER, PGPASSWORD and PGDATABASE for the command.
    exec pg_virtualenv -t -o "fsync=off" -o "max_connections=200" bash -c \
        'export ZAV_TEST_SERVIDOR="host=$PGHOST port=$PGPORT user=$PGUSER dbname=postgres"; exec "$@"' \
        with-server "$@"
fi
bindir=$(pg_config --bindir 2>/dev/null || echo /usr/lib/postgresql/15/bin)
[ -x "$bindir/initdb" ] || bindir=/usr/lib/postgresql/15/bin
root=$(mktemp -d "${TMPDIR:-/tmp}/zav-servidor.XXXXXX")
stop() {
    "$bindir/pg_ctl" -D "$root/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$root"
}
trap stop EXIT
"$bindir/initdb" -D "$root/data" -A trust -U zav -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 ||
    { cat "$root/initdb.log" >&2; exit 1; }
# A free port on the loopback address too, for the tests of connections by address.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bindir/pg_ctl" -D "$root/data" -l "$root/server.log" -w \
    -o "-k $root -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" start >/dev/null
export PGHOST="$root" PGPORT=$port PGUSER=zav PGDATABASE=postgres
export ZAV_TEST_SERVIDOR="host=$root port=$port user=zav dbname=postgres"
export ZAV_TEST_SERVIDOR_DADOS="$root/data"
"$@"
