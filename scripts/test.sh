#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs the whole test suite twice: in the normal build (followed
# by the Debian package's checks, the browser edition's build and tests, and two builds of the release
# artifacts that must be identical), and again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then fuzzes each harness for a bounded time when clang is there. Exits non-zero when anything fails.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

"$top/scripts/install-deps.sh" all

echo "== normal build"
# The tests and benchmarks named on, since the window's run command configures this folder without them.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=ON -DZENTRAX_BUILD_BENCH=ON
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" -j"$jobs" --output-on-failure

echo "== package (lintian, and both programs run from the unpacked package)"
"$top/scripts/check-package.sh" "$top/build"

echo "== browser edition (the engine and codec in WebAssembly under node, the page in headless Chromium)"
web_status=0
"$top/web/build.sh" "$top/build-web" || web_status=$?
if [ "$web_status" -eq 77 ]; then
    echo "skipped: the browser edition's tests (no WebAssembly toolchain)"
elif [ "$web_status" -ne 0 ]; then
    exit "$web_status"
else
    ctest --test-dir "$top/build-web" -j"$jobs" --output-on-failure
fi

echo "== release artifacts, built twice under different conditions, identical"
"$top/scripts/check-reproducible.sh"

echo "== sanitizer build"
cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRAX_SANITIZE=ON \
    -DZENTRAX_BUILD_BENCH=OFF
cmake --build "$top/build-sanitize" -j"$jobs"
# intercept_tls_get_addr=0: this toolchain's LeakSanitizer misreads the thread-local blocks of libraries
# loaded at run time (Qt's platform plugins), and its leak check at exit then crashes now and then
# ("Tracer caught signal 11", the program ending on SIGABRT). Without the interception it no longer
# takes those blocks for roots of their own; leaving roots out can only report more, never hide a leak.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$top/build-sanitize" -j"$jobs" --output-on-failure

echo "== fuzzing (30 s a harness)"
"$top/tests/fuzz/run-fuzzers.sh" 30
