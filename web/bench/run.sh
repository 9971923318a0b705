#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser edition's figures, from one run: the codec on the native table path (the yardstick), the
# WebAssembly build under node, the page in headless Chromium, and the page's size; then the 1 MiB press
# in Chromium, Firefox and WebKit (the cipher call and the text box's layout apart).
#   web/bench/run.sh [repetitions]      (default 7)
# Builds the page in build-web and the native codec benchmark in build-bench; Firefox is driven by the
# puppeteer-core scripts/install-deps.sh installs in build-test-web.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
repetitions="${1:-7}"

ZENTRAX_JOBS="${ZENTRAX_JOBS:-4}" "$top/web/build.sh" "$top/build-web" -DZENTRAX_BUILD_TESTS=OFF >/dev/null
cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=OFF \
    -DZENTRAX_BUILD_BENCH=ON >/dev/null
cmake --build "$top/build-bench" -j4 --target zentrax_codec_bench >/dev/null

echo "== native codec, table path"
ZENTRAX_ENGINE=table "$top/build-bench/bin/zentrax_codec_bench" \
    --benchmark_filter='^modAES::(EncryptToHex|DecryptFromHex)/(64KiB|16MiB)$' \
    --benchmark_repetitions="$repetitions" --benchmark_display_aggregates_only=true 2>/dev/null | grep median

echo "== WebAssembly build under node"
node "$top/web/bench/core_bench.js" "$top/build-web/web/zentrax-core.js" "$top/web/page/codec.js" \
    "$top/build-web/web/zentrax-outcomes.json" "$repetitions"

echo "== the page in headless Chromium"
/usr/bin/python3 "$top/web/bench/page_bench.py" --page "$top/build-web/web/zentrax.html" \
    --repetitions "$repetitions"

echo "== the 1 MiB press in each browser engine the page is tested in"
/usr/bin/python3 "$top/web/bench/engines_bench.py" --page "$top/build-web/web/zentrax.html" \
    --repetitions "$repetitions" --puppeteer "$top/build-test-web/node-firefox"
