#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine (windows/wine.sh) on a terminal of its own, which wine makes the
# program's console, its standard output and error going to this script's; its exit status is the
# program's.
#   tests/windows/onterminal.sh PROGRAM.exe [ARGUMENTS...]
set -eu
command="'$(cd "$(dirname "$0")/../../windows" && pwd)/wine.sh'"
for argument in "$@"; do
    command="$command '$(printf '%s' "$argument" | sed "s/'/'\\\\''/g")'"
done
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
script --quiet --return --command "$command >'$log' 2>&1" /dev/null </dev/null >/dev/null || status=$?
cat "$log"
exit "$status"
