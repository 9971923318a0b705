#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in a build folder (default: build) and checks it as Debian would: lintian
# must report no error and no warning, and both programs must run from the package unpacked into a
# temporary folder. Nothing is installed on the machine.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"

rm -f "$build"/zentrax_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/zentrax_*.deb)"
echo "package: $deb"

# Information-level tags are listed but do not fail; errors and warnings do.
lintian --display-info --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Both show the package's version; neither needs a display or a platform plugin to answer.
version="$(dpkg-deb -f "$deb" Version)"
check() {
    local expected="$1" got
    shift
    got="$("$@")"
    echo "$got"
    if [ "$got" != "$expected" ]; then
        echo "expected '$expected' from $*" >&2
        exit 1
    fi
}
check "ZeNTRaX $version" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$unpacked/usr/bin/zentrax" --version
check "zentrax-cli $version" "$unpacked/usr/bin/zentrax-cli" --version
# QT_QPA_PLATFORM=wayland, which the README offers, works from the package: it brings Qt's Wayland plugin.
recommends="$(dpkg-deb -f "$deb" Recommends)"
echo "recommends: $recommends"
if ! grep -qw 'qt6-wayland' <<<"$recommends"; then
    echo "the package does not recommend qt6-wayland" >&2
    exit 1
fi
