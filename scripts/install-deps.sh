#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian or Ubuntu packages a task needs, skipping those already there. Uses sudo when not
# run as root.
#   install-deps.sh window    what building and starting the window needs, and nothing more
#   install-deps.sh [all]     that and everything the tests, the benchmarks and the browser edition need,
#                             and puppeteer-core, as web/tests/firefox's lock file pins it, installed by
#                             npm ci into the test command's browser-edition build (build-test-web/node-firefox,
#                             or the folder ZENTRAX_PUPPETEER names)
# Optional packages are installed when the distribution has them and skipped otherwise: the fuzzing
# compiler, the Windows cross compiler and wine, Debian's Chromium, Firefox ESR and WebKitGTK with their
# drivers (Ubuntu ships Chromium and Firefox as snaps, which a container cannot run), and dbus-daemon
# (Ubuntu before 23.04 has it in the dbus package). The tests that need them skip, saying why, where they
# are missing.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

task="${1:-all}"

# The window and zentrax-cli: the compiler, Qt and the font the window draws its captions with.
window=(cmake g++ make pkg-config qt6-base-dev libgl-dev libxcb1-dev fonts-dejavu-core)
# Everything else the test command runs. libssl-dev serves the engine benchmark alone (OpenSSL as its
# yardstick); the program never links it. xclip reads the X selections, and dbus-daemon, at-spi2-core and
# python3-pyatspi let a test see the window as a screen reader does. emscripten, chromium and its driver
# build the browser edition and drive its page. faketime, locales and diffoscope-minimal serve the check
# that two builds of the release artifacts, under another clock and locale, are identical, and show where
# they are not. strace shows a test the system calls by which zentrax-cli syncs a file it replaces, and widens
# the windows of its -o race tests; acl and attr set the access control lists and extended attributes that -o
# keeps. qemu-user runs the core suite on emulated processors without AES-NI and without SSSE3, to show the
# engine's choice. iproute2's ip brings up loopback in the network namespace the page's browsers run in.
tests=(libgtest-dev libgmock-dev libbenchmark-dev libssl-dev desktop-file-utils appstream man-db lintian dpkg-dev strace
       qemu-user iproute2
       xvfb openbox xdotool x11-utils xclip at-spi2-core python3-pyatspi
       emscripten python3-selenium
       faketime locales diffoscope-minimal acl attr)
# npm installs puppeteer-core, which drives Firefox over WebDriver BiDi. A node and npm of another origin
# may be on the path already, and Debian's npm package conflicts with them: Debian's come only where npm is
# missing.
command -v npm >/dev/null || tests+=(nodejs npm)
# The browsers the page is tested in, with their drivers (webkit2gtk-driver brings MiniBrowser too), the
# Windows edition's cross compiler (the POSIX thread model) and wine, which runs its tests here, and the
# arm64 cross compiler with its binutils (the constant-time scan's objdump), whose programs qemu-user runs.
optional=(clang libclang-rt-dev chromium chromium-driver firefox-esr webkit2gtk-driver dbus-daemon
          g++-mingw-w64-x86-64-posix wine64 wine g++-aarch64-linux-gnu binutils-aarch64-linux-gnu)

case "$task" in
    window) required=("${window[@]}"); optional=() ;;
    all) required=("${window[@]}" "${tests[@]}") ;;
    *) echo "usage: $0 [window|all]" >&2; exit 2 ;;
esac

missing() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
    done
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
if [ -n "$need$want" ]; then
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -qq
    if [ -n "$need" ]; then
        # shellcheck disable=SC2086
        as_root apt-get install -y -qq --no-install-recommends $need
    fi
    for pkg in $want; do
        if apt-cache show "$pkg" >/dev/null 2>&1; then
            as_root apt-get install -y -qq --no-install-recommends "$pkg" ||
                echo "note: optional package $pkg not installed"
        fi
    done
fi

# puppeteer-core and its dependencies, exactly as the lock file gives them (npm ci), once for each lock file.
if [ "$task" = all ]; then
    lock="$top/web/tests/firefox"
    into="${ZENTRAX_PUPPETEER:-$top/build-test-web/node-firefox}"
    if ! cmp -s "$lock/package-lock.json" "$into/package-lock.json" ||
        [ ! -d "$into/node_modules/puppeteer-core" ]; then
        mkdir -p "$into"
        cp "$lock/package.json" "$lock/package-lock.json" "$into/"
        (cd "$into" && npm ci --ignore-scripts --no-audit --no-fund)
    fi
fi

# The arm64 system root, from Debian's archive, which has every architecture under the names this machine
# uses (an Ubuntu machine's archive has no arm64 packages); kept in the user's cache and reused.
# shellcheck disable=SC1091
if [ "$task" = all ] && command -v aarch64-linux-gnu-g++ >/dev/null &&
    [ "$(. /etc/os-release && echo "$ID")" = debian ]; then
    "$(dirname "${BASH_SOURCE[0]}")/arm64-sysroot.sh" >/dev/null
fi
