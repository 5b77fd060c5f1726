#!/usr/bin/env bash
# Lists every include that points up the folder order (bottom to top below); prints nothing and
# exits 0 when every include points down. tests/<folder> counts as the folder it mirrors;
# tests/support and bench are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
order=" store services widgets settings registers lots bankfiles reports app "
up=$(git grep -n '#include "' -- '*.cpp' '*.h' | awk -F'"' -v up="$order" '
    function k(x) { return index(up, " " x " ") }
    { f = $1; sub(/:.*/, "", f); sub(/^tests\//, "", f); split(f, s, "/"); split($2, t, "/") }
    k(s[1]) && k(t[1]) > k(s[1])')
if [ -n "$up" ]; then
    echo "Includes that point up the folder order:" >&2
    echo "$up" >&2
    exit 1
fi
