#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine, quietly, with its settings in a prefix of its own under the build
# tree (made on first use, without a network: no Mono or Gecko to fetch, no window to show).
#   windows/wine.sh PROGRAM.exe [ARGUMENTS...]
# ZENTRAX_WINEPREFIX names the prefix; by default it is wine-prefix/ in the folder of the build tree that
# holds bin/ (the programs' folder), or beside the program.
set -eu
program="$1"
shift
if [ -z "${ZENTRAX_WINEPREFIX:-}" ]; then
    folder="$(cd "$(dirname "$program")" && pwd)"
    case "$folder" in
        */bin) ZENTRAX_WINEPREFIX="${folder%/bin}/wine-prefix" ;;
        *) ZENTRAX_WINEPREFIX="$folder/wine-prefix" ;;
    esac
fi
export WINEPREFIX="$ZENTRAX_WINEPREFIX"
# No messages of wine's own on the program's standard error; no Mono or Gecko installer asked for; no
# window system: the programs are console programs.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
unset DISPLAY WAYLAND_DISPLAY
# The prefix is made once, by whichever run comes first; runs started beside it (CTest's parallel jobs)
# wait for it rather than making it too. Its log stays in the prefix's folder.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >"$WINEPREFIX.log" 2>&1 &&
        wineserver --wait'
fi
exec wine "$program" "$@"
