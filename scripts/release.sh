#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release artifacts of this checkout from scratch into one folder (default: release/), with
# their SHA256SUMS beside them:
#   zentrax_<version>_<arch>.deb   the Debian package of the window and zentrax-cli, for this machine's
#                                  architecture and for arm64 (cross-built against the arm64 system root,
#                                  scripts/arm64-sysroot.sh, or the one ZENTRAX_ARM64_SYSROOT names)
#   zentrax.html                   the browser edition, one page
#   zentrax-cli.exe                zentrax-cli for 64-bit Windows, one static file (windows/build.sh)
# The same commit gives the same bytes on any machine with the same Debian packages installed,
# whatever the folder, clock, time zone, locale, umask or user (scripts/check-reproducible.sh shows
# it). The build folders are build-release/, build-release-arm64/, build-release-web/ and
# build-release-windows/, emptied first. Needs the packages of scripts/install-deps.sh, the WebAssembly
# toolchain and the Windows cross compiler among them.
#   scripts/release.sh [artifacts-folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$top/release}"
jobs="${ZENTRAX_JOBS:-$(nproc)}"
build="$top/build-release"
build_web="$top/build-release-web"
build_arm64="$top/build-release-arm64"
build_windows="$top/build-release-windows"

# Artifacts of a tree with changes are those of no commit: said, so that nobody publishes them as such.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -n "$(git -C "$top" status --porcelain)" ]; then
    echo "note: the checkout has changes that are not committed; these artifacts are not those of a commit" >&2
fi

rm -rf "$build" "$build_web" "$build_arm64" "$build_windows" "$out"
mkdir -p "$out"

# Only what is released is built, no tests or benchmarks, so their packages are not needed.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=OFF -DZENTRAX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
cp "$build"/zentrax_*.deb "$out"/

root="${ZENTRAX_ARM64_SYSROOT:-$("$top/scripts/arm64-sysroot.sh")}"
cmake -S "$top" -B "$build_arm64" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/arm64-linux-gnu.cmake" \
    -DZENTRAX_ARM64_SYSROOT="$root" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=OFF -DZENTRAX_BUILD_BENCH=OFF \
    >/dev/null
cmake --build "$build_arm64" -j"$jobs" >/dev/null
(cd "$build_arm64" && cpack -G DEB >/dev/null)
cp "$build_arm64"/zentrax_*_arm64.deb "$out"/

ZENTRAX_JOBS="$jobs" "$top/web/build.sh" "$build_web" -DZENTRAX_BUILD_TESTS=OFF >/dev/null
cp "$build_web/web/zentrax.html" "$out"/

ZENTRAX_JOBS="$jobs" "$top/windows/build.sh" "$build_windows" -DZENTRAX_BUILD_TESTS=OFF >/dev/null
cp "$build_windows/bin/zentrax-cli.exe" "$out"/

# The files in the C locale's order, which the caller's locale cannot change.
cd "$out"
export LC_ALL=C
sha256sum -- * >SHA256SUMS
cat SHA256SUMS
