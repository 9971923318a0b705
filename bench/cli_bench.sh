#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-program figures of zentrax-cli on a large text, each command measured in the same run as a
# pipeline of public tools doing comparable work: openssl's AES-256-ECB (a 128-bit block cipher, so a
# yardstick, not the same cipher) piped to basenc's hexadecimal encoder, and the reverse. Runs alternate
# between the two commands of a case; each figure is the median of the runs, and the ratio is the
# median of the run-by-run ratios, so a machine that speeds up or slows down between runs shifts both.
# Peak memory is the kernel's high-water mark of the zentrax-cli process (/usr/bin/time's %M); the
# fixed part, the peak of encrypting five characters (the program and its libraries), is taken off
# before it is compared with the input's size.
#
#   bench/cli_bench.sh
#
# ZENTRAX_BENCH_RUNS     runs of each command (default 7, at least 5)
# ZENTRAX_BENCH_TEXT_MB  size of the UTF-16LE text in megabytes of 10^6 bytes (default 36)
# ZENTRAX_BENCH_TEXT     mixed (default): Latin, Greek, Cyrillic and CJK words; ascii: English words alone
# ZENTRAX_CLI            the zentrax-cli to measure (default: built in build-bench, Release)
# Needs python3 (to write the text), openssl, basenc and /usr/bin/time.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${ZENTRAX_BENCH_RUNS:-7}"
megabytes="${ZENTRAX_BENCH_TEXT_MB:-36}"
kind="${ZENTRAX_BENCH_TEXT:-mixed}"
if [ "$runs" -lt 5 ]; then
    echo "cli_bench.sh: ZENTRAX_BENCH_RUNS must be at least 5" >&2
    exit 2
fi
cli="${ZENTRAX_CLI:-}"
if [ -z "$cli" ]; then
    cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=Release -DZENTRAX_BUILD_TESTS=OFF >/dev/null
    cmake --build "$top/build-bench" -j4 --target zentrax-cli >/dev/null
    cli="$top/build-bench/bin/zentrax-cli"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The text: words of Latin, Greek, Cyrillic and CJK letters with digits, punctuation and line breaks
# (mixed), or of English alone (ascii), the same on every run; its UTF-16LE image is exactly the size
# asked for (a multiple of 16 bytes, as openssl -nopad needs), its UTF-8 form about two thirds of that
# (mixed) or half (ascii). Written a mebibyte of text at a time, so any size fits in memory.
python3 - "$megabytes" "$work" "$kind" <<'EOF'
import random, sys
size, work, kind = int(sys.argv[1]) * 1000 * 1000, sys.argv[2], sys.argv[3]
random.seed(16)
if kind == "ascii":
    words = ["alpha", "beta", "gamma", "delta", "12345", "epee", "naive", "omega", "..."]
else:
    words = ["alpha", "βήτα", "гамма", "中文字", "delta", "12345", "épée", "naïve", "Ωmega", "…"]
# One mebibyte of characters, repeated: a text this long has no need of more variety.
parts, units = [], 0
while units < 1 << 20:
    word = random.choice(words) + random.choice([" ", ", ", ".\n", " "])
    parts.append(word)
    units += len(word)
piece = "".join(parts)[: 1 << 20]
with open(work + "/text.u16", "wb") as u16, open(work + "/text.u8", "wb") as u8:
    left = size // 2
    while left > 0:
        part = piece[:left]
        u16.write(part.encode("utf-16-le"))
        u8.write(part.encode("utf-8"))
        left -= len(part)
EOF

password='correct horse battery staple'
export ZENTRAX_PASSWORD="$password"
# openssl's key: the same 32 bytes zentrax-cli keys with (the password's first 16 UTF-16 code units).
key="$(printf '%s' "$password" | iconv -t UTF-16LE | head -c 32 | basenc --base16 -w0)"
while [ "${#key}" -lt 64 ]; do key="${key}0"; done
ossl=(openssl enc -aes-256-ecb -nosalt -nopad -K "$key")

"$cli" encrypt --utf16le < "$work/text.u16" > "$work/text.hex"
"${ossl[@]}" < "$work/text.u16" | basenc --base16 -w0 > "$work/openssl.hex"
# Both ways give back the text, before anything is timed.
"$cli" decrypt --utf16le < "$work/text.hex" | cmp -s - "$work/text.u16"
"$cli" decrypt < "$work/text.hex" | cmp -s - "$work/text.u8"
"$cli" decrypt -o "$work/out" < "$work/text.hex" && cmp -s "$work/out" "$work/text.u8"
"$cli" encrypt < "$work/text.u8" | cmp -s - "$work/text.hex"
basenc --base16 -d < "$work/openssl.hex" | "${ossl[@]}" -d | cmp -s - "$work/text.u16"

# Wall seconds of one run of a shell command line; the zentrax-cli runs also leave their peak in $work/peak.
seconds() {
    local start end
    start="$(date +%s%N)"
    bash -c "$1"
    end="$(date +%s%N)"
    echo "$(( (end - start) / 1000 ))" | awk '{ printf "%.4f\n", $1 / 1e6 }'
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

size_of() {
    wc -c < "$1" | tr -d ' '
}

printf 'Hello' | /usr/bin/time -f %M -o "$work/peak" "$cli" encrypt > /dev/null
fixed="$(cat "$work/peak")"
printf 'zentrax-cli %s, %s runs of each command, text of %s bytes UTF-16LE (%s bytes UTF-8), fixed peak %s KiB\n\n' \
    "$("$cli" --version | cut -d' ' -f2)" "$runs" "$(size_of "$work/text.u16")" "$(size_of "$work/text.u8")" "$fixed"
printf '%-20s %10s %10s %8s %6s %9s %9s %6s %10s\n' case zentrax-cli pipeline ratio goal "peak MiB" "x input" goal \
    "peak/goal"

# case name, zentrax-cli arguments, its input, the pipeline, the time goal, and the whole peak's goal
# where it has one of its own: held, 0.6 times the input and 16 MB (decrypt, which holds only the
# ciphertext bytes); streamed, 64 MB whatever the input (decrypt -o into an unnamed new file)
measure() {
    local name="$1" arguments="$2" input="$3" pipeline="$4" goal="$5" wholePeakGoal="${6:-}"
    local a b peak
    : > "$work/a"; : > "$work/b"; : > "$work/ratio"; : > "$work/peaks"
    for _ in $(seq "$runs"); do
        a="$(seconds "/usr/bin/time -f %M -o '$work/peak' '$cli' $arguments < '$input' > /dev/null")"
        cat "$work/peak" >> "$work/peaks"
        b="$(seconds "$pipeline")"
        echo "$a" >> "$work/a"
        echo "$b" >> "$work/b"
        awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >> "$work/ratio"
    done
    peak="$(median < "$work/peaks")"
    local wholePeak=-
    if [ "$wholePeakGoal" = held ]; then
        wholePeak="$(awk -v k="$peak" -v n="$(size_of "$input")" 'BEGIN { printf "%.2f", k * 1024 / (0.6 * n + 16e6) }')"
    elif [ "$wholePeakGoal" = streamed ]; then
        wholePeak="$(awk -v k="$peak" 'BEGIN { printf "%.2f", k * 1024 / 64e6 }')"
    fi
    printf '%-20s %9.3fs %9.3fs %8.2f %6s %9.1f %9.2f %6s %10s\n' "$name" "$(median < "$work/a")" \
        "$(median < "$work/b")" "$(median < "$work/ratio")" "<= $goal" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" \
        "$(awk -v k="$peak" -v f="$fixed" -v n="$(size_of "$input")" 'BEGIN { print (k - f) * 1024 / n }')" "<= 2.5" \
        "$wholePeak"
}

forward="${ossl[*]} < '$work/text.u16' | basenc --base16 -w0 > /dev/null"
reverse="basenc --base16 -d < '$work/openssl.hex' | ${ossl[*]} -d > /dev/null"
measure "encrypt --utf16le" "encrypt --utf16le" "$work/text.u16" "$forward" 2
measure "decrypt --utf16le" "decrypt --utf16le" "$work/text.hex" "$reverse" 2 held
measure "encrypt (UTF-8)" "encrypt" "$work/text.u8" "$forward" 3
measure "decrypt (UTF-8)" "decrypt" "$work/text.hex" "$reverse" 3 held
measure "decrypt -o (UTF-8)" "decrypt -o '$work/out'" "$work/text.hex" "$reverse" 3 streamed
echo
echo "ratio: the median of the run-by-run ratios zentrax-cli / pipeline; x input: the peak less the fixed"
echo "peak, over the size of the command's input; peak/goal: the whole peak over 0.6 x input + 16 MB, or"
echo "for -o over 64 MB (met at <= 1)."
echo "The pipelines read and write the UTF-16LE text and openssl's hexadecimal ciphertext of it."
