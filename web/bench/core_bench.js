// SPDX-License-Identifier: MIT
// Speed of the browser edition's engine and codec under node: encrypt and decrypt through zentrax-core.js
// and the page's codec script.
// "64 KiB of text" is a text whose UTF-16LE byte image is 64 KiB: 32768 code units. Prints one line a
// case: the median of the repetitions, in ms and in MB/s (10^6 bytes) of the text's byte image.
//   node core_bench.js <zentrax-core.js> <codec.js> <zentrax-outcomes.json> [repetitions]
'use strict';

const [corePath, codecPath, outcomesPath, repetitionsText] = process.argv.slice(2);
const createZentraxCore = require(corePath);
const { zentraxCodec } = require(codecPath);
const { sampleText, cases, median } = require('./benchtext.js');

const repetitions = Number(repetitionsText || 7);
const password = 'sixteen chars pw';

// text in a buffer of the module, for the timing of the calls alone: its code units, or one byte a
// character for ASCII text (ciphertext text, as the page's codec passes it).
function place(core, text, ascii) {
    const at = core._zentrax_buffer(ascii ? text.length : 2 * text.length);
    for (let i = 0; i < text.length; ++i) {
        if (ascii) {
            core.HEAPU8[at + i] = text.charCodeAt(i);
        } else {
            core.HEAPU16[(at >>> 1) + i] = text.charCodeAt(i);
        }
    }
    return at;
}

function report(where, op, name, bytes, times) {
    const ms = median(times);
    console.log(`${where} ${op} ${name}: ${ms.toFixed(2)} ms, ${(bytes / ms / 1e3).toFixed(1)} MB/s`);
}

// Two figures a case: "core", the module's call on a text already in its memory (the result released
// and wiped included), against which the native codec compares; "node", the whole call through codec.js
// as the page's worker makes it, the strings copied in and out included.
Promise.resolve(createZentraxCore()).then((core) => {
    const codec = zentraxCodec(core, JSON.parse(require('fs').readFileSync(outcomesPath, 'utf8')));
    const passwordAt = place(core, password, false);
    for (const { name, units } of cases(['64 KiB', '1 MiB', '16 MiB'])) {
        const text = sampleText(units);
        const ciphertext = codec.encrypt(text, password).text;
        for (const [op, input, expected] of [['encrypt', text, ciphertext], ['decrypt', ciphertext, text]]) {
            const ascii = op === 'decrypt';
            const call = ascii ? core._zentrax_decrypt : core._zentrax_encrypt;
            const inputAt = place(core, input, ascii);
            const bare = [];
            const whole = [];
            for (let i = 0; i < repetitions; ++i) {
                let start = process.hrtime.bigint();
                const outcome = call(inputAt, input.length, passwordAt, password.length);
                core._zentrax_release_result();
                bare.push(Number(process.hrtime.bigint() - start) / 1e6);
                start = process.hrtime.bigint();
                const answer = codec[op](input, password);
                whole.push(Number(process.hrtime.bigint() - start) / 1e6);
                if (outcome !== 0 || answer.text !== expected) {
                    throw new Error(`${op} of ${name} gave another text`);
                }
            }
            core._zentrax_release_buffer(inputAt, ascii ? input.length : 2 * input.length);
            report('core', op, name, 2 * units, bare);
            report('node', op, name, 2 * units, whole);
        }
    }
});
