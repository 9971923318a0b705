#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine, quietly, with its settings in a prefix of its own under the build
# tree (made on first use, without a network: no Mono or Gecko to fetch, no window to show).
#   windows/wine.sh PROGRAM.exe [ARGUMENTS...]
# ZENTRAX_WINEPREFIX names the prefix; by default it is wine-prefix/ in the folder of the build tree that
# holds bin/ (the programs' folder), or beside the programs.
set -eu
program="$1"
shift
folder="$(dirname "$program")"
if [ -z "${ZENTRAX_WINEPREFIX:-}" ]; then
    folder="$(cd "$folder" && pwd)"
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
# The environment and the command line reach the program through wine, which reads their bytes in the
# Unix locale's character set: UTF-8, as a user's is, where the caller sets none.
export LC_ALL="${LC_ALL:-C.UTF-8}"
# The prefix is made once, by whichever run comes first; runs started beside it (CTest's parallel jobs)
# wait for it rather than use it half made. Its log lies beside it.
if [ ! -f "$WINEPREFIX.made" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX.made" ] && exit 0
        wineboot --init >"$WINEPREFIX.log" 2>&1 && wineserver --wait && touch "$WINEPREFIX.made"'
fi
# Without address-space randomisation: Debian's wine runs without its preloader, which would reserve the
# addresses Windows keeps fixed, so a randomised layout now and then takes one of them first and wine
# fails to start ("failed to map the shared user data").
exec setarch "$(uname -m)" --addr-no-randomize wine "$program" "$@"
