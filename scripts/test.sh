#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the test suite in stages, by name. Without arguments every stage runs, in the order below; with
# names, those stages alone, in the same order. Exits non-zero when a stage fails, skipping the rest.
#   scripts/test.sh                      every stage
#   scripts/test.sh STAGE...             the named stages, e.g. scripts/test.sh build web
# ZENTRAX_JOBS sets the number of parallel jobs of the builds and of CTest (default: every processor).
# The builds go to folders of their own (build-test/, build-test-web/, build-test-windows/, build-test-arm64/,
# build-test-sanitize/, and build-fuzz/ for the fuzzers), never to the build/ the window's run command configures.
#
# A stage is a function named stage_<name>, listed in `stages` with the line `scripts/test.sh --help`
# shows for it; a stage that needs another stage's build makes it itself, so every stage runs alone.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${ZENTRAX_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen

stages=(
    "install       installs the packages the tests need and are missing (scripts/install-deps.sh all)"
    "build         the normal build with its tests and benchmarks, and its test suite"
    "package       the Debian package checked by lintian, and both programs run from it unpacked"
    "web           the browser edition: the engine and codec in WebAssembly under node, the page in 3 browsers"
    "windows       the Windows edition cross-built with mingw-w64, its tests run under wine"
    "reproducible  the release artifacts, built twice under different conditions, identical"
    "arm64         the programs cross-built for arm64, their tests and the window under qemu-aarch64"
    "sanitizers    the test suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
    "fuzz          each fuzz harness for 30 s, when clang and libFuzzer are there"
)

normal="$top/build-test"

# The normal build, configured with the tests and benchmarks on.
build_normal() {
    cmake -S "$top" -B "$normal" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=ON -DZENTRAX_BUILD_BENCH=ON
    cmake --build "$normal" -j"$jobs"
}

stage_install() {
    "$top/scripts/install-deps.sh" all
}

stage_build() {
    build_normal
    ctest --test-dir "$normal" -j"$jobs" --output-on-failure
}

stage_package() {
    build_normal
    "$top/scripts/check-package.sh" "$normal"
}

stage_web() {
    local build="$top/build-test-web" status=0
    ZENTRAX_JOBS="$jobs" "$top/web/build.sh" "$build" -DZENTRAX_BUILD_TESTS=ON || status=$?
    if [ "$status" -eq 77 ]; then
        echo "skipped: the browser edition's tests (no WebAssembly toolchain)"
        return 0
    fi
    [ "$status" -eq 0 ] || return "$status"
    ctest --test-dir "$build" -j"$jobs" --output-on-failure --output-junit "$build/web-tests.xml"
    web_engines "$build/web-tests.xml"
}

# The browser engines the page ran in, from CTest's report. An engine whose package this distribution has
# (every one, on Debian, even where apt has no package lists yet) is installed by the install stage, so its
# skipped test is a fault there, not a reason to pass.
web_engines() {
    local report="$1" engine pkg ran=() status=0
    for engine in chromium:chromium firefox:firefox-esr webkit:webkit2gtk-driver; do
        pkg="${engine#*:}"
        engine="${engine%%:*}"
        if grep -q "<testcase name=\"web\.page\.$engine\"[^>]*status=\"run\"" "$report"; then
            ran+=("$engine")
        elif on_debian || apt-cache show "$pkg" >/dev/null 2>&1; then
            echo "the page's tests in $engine did not run, though this distribution has $pkg" \
                "(scripts/install-deps.sh)" >&2
            status=1
        fi
    done
    echo "the page ran in: ${ran[*]:-no browser}"
    return "$status"
}

stage_windows() {
    local build="$top/build-test-windows" tool pkg
    # Each tool with the package that brings it. Where the distribution has the package (every one, on
    # Debian, even where apt has no package lists yet), the install stage installs it, so a missing tool is
    # a fault there, not a reason to skip.
    for tool in x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix wine:wine /usr/lib/wine/wine64:wine64; do
        pkg="${tool#*:}"
        command -v "${tool%%:*}" >/dev/null && continue
        if on_debian || apt-cache show "$pkg" >/dev/null 2>&1; then
            echo "the Windows edition's tests need $pkg, which this distribution has (scripts/install-deps.sh)" >&2
            return 1
        fi
        echo "skipped: the Windows edition's tests (this distribution has no package $pkg)"
        return 0
    done
    # The Linux build's test program runs zentrax-cli's end-to-end cases on zentrax-cli.exe.
    build_normal
    ZENTRAX_JOBS="$jobs" "$top/windows/build.sh" "$build" -DZENTRAX_BUILD_TESTS=ON \
        -DZENTRAX_NATIVE_CLI_TESTS="$normal/bin/zentrax_cli_tests"
    # One wine session for the whole run, its server and its helper programs started here on no stream of a
    # test's. Started by a test's own run, they keep that run's pipes open until the session ends (the test
    # waits for them, up to its time limit), and a session that ends between two runs can be left just as
    # the next one connects to it. The server stays at most ten minutes after its last program, should the
    # run be cut short.
    local prefix="${ZENTRAX_WINEPREFIX:-$build/wine-prefix}" status=0
    # A first run makes the prefix where a fresh build has none; the servers below need it.
    "$top/windows/wine.sh" "$build/bin/zentrax-cli.exe" --version </dev/null >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true # a session the build's test discovery left
    WINEPREFIX="$prefix" wineserver -w
    WINEPREFIX="$prefix" wineserver -p600 </dev/null >/dev/null 2>&1
    "$top/windows/wine.sh" "$build/bin/zentrax-cli.exe" --version </dev/null >/dev/null 2>&1
    ctest --test-dir "$build" -j"$jobs" --output-on-failure || status=$?
    WINEPREFIX="$prefix" wineserver -k || true
    return "$status"
}

stage_reproducible() {
    ZENTRAX_JOBS="$jobs" "$top/scripts/check-reproducible.sh"
}

# Where the install script provides what a stage needs (Debian), a stage without it fails; elsewhere it is
# skipped, saying why.
on_debian() {
    # shellcheck disable=SC1091
    [ "$(. /etc/os-release && echo "$ID")" = debian ]
}

stage_arm64() {
    local build="$top/build-test-arm64" root tool
    for tool in aarch64-linux-gnu-g++ aarch64-linux-gnu-objdump qemu-aarch64; do
        if ! command -v "$tool" >/dev/null; then
            if on_debian; then
                echo "arm64: $tool is missing, which scripts/install-deps.sh installs on Debian" >&2
                return 1
            fi
            echo "skipped: the arm64 build and its tests ($tool is not installed)"
            return 0
        fi
    done
    if [ -n "${ZENTRAX_ARM64_SYSROOT:-}" ]; then
        root="$ZENTRAX_ARM64_SYSROOT"
    elif on_debian; then
        root="$("$top/scripts/arm64-sysroot.sh")"
    else
        echo "skipped: the arm64 build and its tests (the arm64 system root is made from Debian's archive;" \
            "set ZENTRAX_ARM64_SYSROOT to one made elsewhere)"
        return 0
    fi
    cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/arm64-linux-gnu.cmake" \
        -DZENTRAX_ARM64_SYSROOT="$root" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=ON -DZENTRAX_BUILD_BENCH=ON
    # Everything builds, the window and the benchmarks included (timings under an emulator mean nothing,
    # so the benchmarks are not run). The tests run are the core suite on each path forced (armce, which
    # qemu emulates and the engine starts on, and the tables; the x86-64 paths are refused, so skipped),
    # zentrax-cli's suite (its programs started under qemu from scripts, see tests/cli/CMakeLists.txt),
    # the constant-time scan of armce, and the window under qemu on an X server, encrypting as zentrax-cli.
    cmake --build "$build" -j"$jobs"
    ctest --test-dir "$build" -j"$jobs" --output-on-failure --no-tests=error \
        -R '^(engine\.[a-z]+\.core_tests|cli\..*|constanttime\..*|x11\.windowEncryptsAsZentraxCliDoes)$'
    # The arm64 package: lintian, its Depends as dpkg-shlibdeps computed them, both programs run from it.
    "$top/scripts/check-package.sh" "$build"
}

stage_sanitizers() {
    local build="$top/build-test-sanitize"
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRAX_SANITIZE=ON -DZENTRAX_BUILD_TESTS=ON \
        -DZENTRAX_BUILD_BENCH=OFF
    cmake --build "$build" -j"$jobs"
    # intercept_tls_get_addr=0: this toolchain's LeakSanitizer misreads the thread-local blocks of libraries
    # loaded at run time (Qt's platform plugins), and its leak check at exit then crashes now and then
    # ("Tracer caught signal 11", the program ending on SIGABRT). Without the interception it no longer
    # takes those blocks for roots of their own; leaving roots out can only report more, never hide a leak.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$build" -j"$jobs" --output-on-failure
}

stage_fuzz() {
    ZENTRAX_JOBS="$jobs" "$top/tests/fuzz/run-fuzzers.sh" 30
}

usage() {
    echo "usage: scripts/test.sh [STAGE...]   (every stage when none is named)"
    echo "stages, in the order they run:"
    printf '  %s\n' "${stages[@]}"
}

names=()
for entry in "${stages[@]}"; do
    names+=("${entry%% *}")
done

if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "scripts/test.sh: ZENTRAX_JOBS must be a positive number of jobs, not '$jobs'" >&2
    exit 2
fi
for arg in "$@"; do
    case " ${names[*]} " in
        *" $arg "*) ;;
        *)
            if [ "$arg" = -h ] || [ "$arg" = --help ]; then usage; exit 0; fi
            echo "scripts/test.sh: unknown stage '$arg'" >&2
            usage >&2
            exit 2
            ;;
    esac
done

requested=" $* "
for entry in "${stages[@]}"; do
    name="${entry%% *}"
    if [ "$#" -eq 0 ] || [[ "$requested" == *" $name "* ]]; then
        echo "== $name:$(tr -s ' ' <<<"${entry#"$name"}")"
        "stage_$name"
    fi
done
