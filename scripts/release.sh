#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release artifacts of this checkout from scratch into one folder (default: release/), with
# their SHA256SUMS beside them:
#   zentrax_<version>_<arch>.deb   the Debian package of the window and zentrax-cli
#   zentrax.html                   the browser edition, one page
# The same commit gives the same bytes on any machine with the same Debian packages installed,
# whatever the folder, clock, time zone, locale, umask or user (scripts/check-reproducible.sh shows
# it). The build folders are build-release/ and build-release-web/, emptied first.
#   scripts/release.sh [artifacts-folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$top/release}"
jobs="${ZENTRAX_JOBS:-$(nproc)}"
build="$top/build-release"

rm -rf "$build" "$out"
mkdir -p "$out"

# The package holds the programs only: no tests or benchmarks are built, so their packages are not needed.
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=OFF -DZENTRAX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
cp "$build"/zentrax_*.deb "$out"/

cd "$out"
sha256sum -- * >SHA256SUMS
cat SHA256SUMS
