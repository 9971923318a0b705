#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window as a desktop matches it to its entry: started on a Wayland session that has an X server
# (here Xvfb, with a Wayland display that is not there) and no platform chosen, it opens on X11, and
# its WM_CLASS class is the desktop entry's StartupWMClass. Exit status 77 (skipped) without Xvfb,
# xdotool or xprop.
#   windowclass.sh ZENTRAX DESKTOP_ENTRY
set -euo pipefail
program="$1"
entry="$2"

for tool in Xvfb xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    exec 3<&- || true
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number on descriptor 3 once it accepts clients.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
pids+=($!)
if ! read -r -t 20 number <&3; then
    echo "skipped: Xvfb did not start"
    exit 77
fi
export DISPLAY=":$number"

env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=zentrax-test-no-such-display XDG_SESSION_TYPE=wayland "$program" &
pids+=($!)

window="$(timeout 30 xdotool search --sync --classname '^zentrax$' | head -n 1)"
class="$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
wanted="$(sed -n 's/^StartupWMClass=//p' "$entry")"
echo "window $window: WM_CLASS class '$class', StartupWMClass '$wanted'"
[ -n "$class" ] && [ "$class" = "$wanted" ]
