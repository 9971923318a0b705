#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition with Debian's WebAssembly toolchain into a build folder (default build-web):
# web/zentrax.html there is the page, one file; web/zentrax-core.js the engine and codec alone.
#   web/build.sh [build-folder] [cmake options...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build-web}"
shift || true

toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
if ! command -v em++ >/dev/null || [ ! -f "$toolchain" ]; then
    echo "web/build.sh: the WebAssembly toolchain is not installed (scripts/install-deps.sh installs emscripten)" >&2
    exit 77
fi
# The toolchain file itself, not emcmake: emcmake would make node run the tests with an option node 20
# refuses. Its compiler checks link programs, which loads acorn (see the top CMakeLists.txt).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DZENTRAX_BUILD_BENCH=OFF "$@"
cmake --build "$build" -j"${ZENTRAX_JOBS:-$(nproc)}"
