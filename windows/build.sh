#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows edition with Debian's mingw-w64 into a build folder (default build-windows):
# bin/ there holds the programs, each one static .exe. Its tests run under wine (ctest in that folder).
#   windows/build.sh [build-folder] [cmake options...]
# Exits with 77, saying why, when the cross compiler is not installed.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build-windows}"
shift || true

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "windows/build.sh: the Windows cross compiler is not installed" \
        "(scripts/install-deps.sh installs g++-mingw-w64-x86-64-posix)" >&2
    exit 77
fi
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/windows/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DZENTRAX_BUILD_BENCH=OFF -DZENTRAX_BUILD_UI=OFF "$@"
cmake --build "$build" -j"${ZENTRAX_JOBS:-$(nproc)}"
