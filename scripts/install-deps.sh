#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian or Ubuntu packages the build and the tests need, skipping those already there.
# Uses sudo when not run as root. Optional packages (the fuzzing compiler) are installed when the
# distribution has them and skipped otherwise.
set -euo pipefail

# libssl-dev serves the engine benchmark alone (OpenSSL as its yardstick); the program never links it.
required=(cmake g++ make pkg-config qt6-base-dev libgl-dev libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev
          libssl-dev fonts-dejavu-core desktop-file-utils appstream man-db lintian dpkg-dev xvfb openbox xdotool x11-utils)
optional=(clang libclang-rt-dev)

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
[ -z "$need$want" ] && exit 0

export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
if [ -n "$need" ]; then
    # shellcheck disable=SC2086
    as_root apt-get install -y -qq --no-install-recommends $need
fi
for pkg in $want; do
    if apt-cache show "$pkg" >/dev/null 2>&1; then
        as_root apt-get install -y -qq --no-install-recommends "$pkg" || echo "note: optional package $pkg not installed"
    fi
done
