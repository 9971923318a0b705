// SPDX-License-Identifier: MIT
// What the browser edition's benchmarks share: their texts and their sizes, and the median.
'use strict';

// A text of units code units: words of lower-case letters and blanks from a fixed pseudo-random
// sequence, so every run encrypts the same text.
function sampleText(units) {
    const letters = 'etaoinshrdlucmfwypvbgkjqxz';
    const codes = new Uint16Array(units);
    let state = 0x2545F491;
    for (let i = 0; i < units; ++i) {
        state ^= state << 13;
        state ^= state >>> 17;
        state ^= state << 5;
        const pick = (state >>> 0) % 32;
        codes[i] = pick < letters.length ? letters.charCodeAt(pick) : 0x20;
    }
    const pieces = [];
    for (let i = 0; i < units; i += 8192) {
        pieces.push(String.fromCharCode.apply(null, codes.subarray(i, i + 8192)));
    }
    return pieces.join('');
}

// The named sizes of a text's byte image, with their code units.
const Sizes = { '64 KiB': 65536, '1 MiB': 1 << 20, '16 MiB': 16 << 20 };
function cases(names) {
    return names.map((name) => ({ name, units: Sizes[name] / 2 }));
}

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

if (typeof module !== 'undefined') {
    module.exports = { sampleText, cases, median };
}
