#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package in a build folder (default: build) and checks it as Debian would: lintian
# must report no error and no warning, and both programs must run from the package unpacked into a
# temporary folder (under qemu for the arm64 build's package). Nothing is installed on the machine.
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
# A package for another processor (the arm64 build's) runs its programs under qemu, in the build's system
# root.
emulator=()
if [ "$(dpkg-deb -f "$deb" Architecture)" != "$(dpkg --print-architecture)" ]; then
    root="$(sed -n 's/^ZENTRAX_ARM64_SYSROOT:PATH=//p' "$build/CMakeCache.txt")"
    emulator=(qemu-aarch64 -L "$root")
fi
check "ZeNTRaX $version" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${emulator[@]}" \
    "$unpacked/usr/bin/zentrax" --version
check "zentrax-cli $version" "${emulator[@]}" "$unpacked/usr/bin/zentrax-cli" --version
# Depends as dpkg-shlibdeps computed them from the libraries the programs load, for either architecture.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "depends: $depends"
for needed in libc6 libstdc++6 libqt6core6 libqt6widgets6; do
    if ! grep -qw "$needed" <<<"$depends"; then
        echo "the package's Depends do not name $needed" >&2
        exit 1
    fi
done
# QT_QPA_PLATFORM=wayland, which the README offers, works from the package: it brings Qt's Wayland plugin.
recommends="$(dpkg-deb -f "$deb" Recommends)"
echo "recommends: $recommends"
if ! grep -qw 'qt6-wayland' <<<"$recommends"; then
    echo "the package does not recommend qt6-wayland" >&2
    exit 1
fi
