#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window started as a user starts it, on an X server of its own (Xvfb, with openbox): it shows at its
# size, takes a text and a password typed into it, and Encrypt puts the digits zentrax-cli of the same
# build gives for them into the text box (read back through the clipboard). Driven from outside with
# xdotool and xclip, so it serves a cross build too, whose programs run under an emulator (from scripts)
# that refuses Qt's process start, the test programs' own way.
#   window_from_outside_test.sh WINDOW CLI     the programs, or scripts that start them
# Exit status 0 when all holds, 1 with the reason otherwise, 77 (skipped) when a tool is missing.
set -euo pipefail
window="$1"
cli="$2"

for tool in Xvfb openbox xdotool xclip xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing (the install script brings it)"
        exit 77
    fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT

fail() {
    echo "$*" >&2
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
within() {
    local seconds="$1" tries
    shift
    for ((tries = 0; tries < seconds * 10; ++tries)); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Xvfb writes the display number it picked once it accepts connections.
mkfifo "$work/display"
Xvfb -screen 0 1280x1024x24 -nolisten tcp -noreset -displayfd 3 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
read -r -t 30 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
within 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

QT_QPA_PLATFORM=xcb "$window" 2>"$work/window.log" &
pids+=($!)
program=$!
# The emulator runs the program in its own process, so the window is the started process's.
id="$(timeout 120 xdotool search --sync --onlyvisible --pid "$program" --name '^Quorvane AES Implementation$' |
    head -n 1)" || fail "the window never showed: $(cat "$work/window.log")"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" = 633 ] && [ "$HEIGHT" = 257 ] || fail "the window shows at ${WIDTH}x$HEIGHT, not 633x257"

# The boxes and the button where the window lays them out (ui/frmmain.cpp): the text box at (104, 16),
# 513 by 185; the password box at (8, 232), 137 by 19; Encrypt at (104, 208), 89 by 17.
click() {
    xdotool mousemove --window "$id" "$1" "$2" click 1
    sleep 0.3
}
text="Hello from arm64"
password="secret"
click 360 108
xdotool type --delay 20 "$text"
click 76 241
xdotool type --delay 20 "$password"
click 148 216

expected="$(printf '%s' "$text" | ZENTRAX_PASSWORD="$password" "$cli" encrypt)"
[[ "$expected" =~ ^([0-9A-F]{64})+$ ]] || fail "zentrax-cli gave no digits: '$expected'"
shown() {
    click 360 108
    xdotool key ctrl+a ctrl+c
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "$expected" ]
}
within 30 shown ||
    fail "the text box does not show zentrax-cli's digits $expected but" \
        "'$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)'"
echo "the window showed at 633x257 and Encrypt gave zentrax-cli's digits $expected"
