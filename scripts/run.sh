#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program and starts its window.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$top/scripts/install-deps.sh" window
# The tests and benchmarks stay off here: their packages are the test command's to install.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=OFF -DZENTRAX_BUILD_BENCH=OFF
cmake --build "$top/build" -j"$(nproc)" --target zentrax
exec "$top/build/bin/zentrax"
