#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz harnesses with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, and runs each for a bounded time, starting from the committed corpus. Exits non-zero on
# any finding (crash, failed check, leak, undefined behaviour, timeout, memory limit); the inputs that
# caused it are left in build-fuzz/fuzz-artifacts/<harness>/. Skips, exiting 0, when clang++ or
# libFuzzer is not there.
#
#   tests/fuzz/run-fuzzers.sh            30 seconds a harness, as the test command runs it
#   tests/fuzz/run-fuzzers.sh 1800       a long run: half an hour a harness
#
# Inputs that widen coverage collect in build-fuzz/fuzz-corpus/<harness>/, kept between runs; only a
# handful of small, meaningful ones belong in tests/fuzz/corpus/. An input that made a harness fail
# goes there too, named after what it shows, so every build replays it from then on.
set -euo pipefail

seconds="${1:-30}"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$top/build-fuzz"
harnesses=(decrypt_from_hex ciphertext_text decrypt_data codec_roundtrip framing_roundtrip)

if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [seconds-per-harness]" >&2
    exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzzing skipped: clang++ is not installed"
    exit 0
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    echo "fuzzing skipped: clang++ cannot link libFuzzer with the sanitizers (install libclang-rt-dev)"
    exit 0
fi

echo "== fuzz build ($build)"
mkdir -p "$build"
# The engine and the codec get libFuzzer's coverage instrumentation (fuzzer-no-link) as well as the
# sanitizers that every target takes from ZENTRAX_SANITIZE; only the harnesses link libFuzzer itself.
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DZENTRAX_SANITIZE=ON -DZENTRAX_FUZZ=ON \
    -DZENTRAX_BUILD_UI=OFF -DZENTRAX_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 1; }
targets=()
for harness in "${harnesses[@]}"; do
    targets+=(--target "fuzz_$harness")
done
cmake --build "$build" -j"${ZENTRAX_JOBS:-$(nproc)}" "${targets[@]}" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for harness in "${harnesses[@]}"; do
    corpus="$build/fuzz-corpus/$harness"
    artifacts="$build/fuzz-artifacts/$harness"
    log="$build/fuzz-$harness.log"
    mkdir -p "$corpus" "$artifacts"
    echo "== fuzz_$harness for $seconds s (log: $log)"
    # New inputs go to the first folder, so the committed corpus is only read.
    if "$build/bin/fuzz_$harness" "$corpus" "$top/tests/fuzz/corpus/$harness" \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -detect_leaks=1 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    else
        echo "FINDING in fuzz_$harness:"
        grep -E -A25 '^==[0-9]+==|runtime error|check failed|^SUMMARY' "$log" | head -60 || tail -40 "$log"
        ls "$artifacts"
        failed+=("$harness")
    fi
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]}"
    exit 1
fi
echo "fuzzing: no findings"
