// SPDX-License-Identifier: MIT
// The codec of zentrax-core.js for a script: texts in and out as JavaScript strings, which are UTF-16 code
// units like the codec's texts, so every unit (a lone surrogate, a NUL) passes as it is. Each call wipes
// the module's memory that held the text, the password and the result before it returns.
'use strict';

// core: the module createZentraxCore() gave. Returns { encrypt, decrypt }, each (text, password) giving
// { outcome, text }: outcome 'text' with the new text of the text box, 'nothing', or 'invalidPassword'.
function zentraxCodec(core) {
    const Outcomes = ['text', 'nothing', 'invalidPassword'];

    // The code units of text in a buffer of the module; null when its memory ran out.
    function place(text) {
        const at = core._zentrax_buffer(text.length);
        if (at === 0) {
            return null;
        }
        const units = core.HEAPU16;
        const base = at >>> 1;
        for (let i = 0; i < text.length; ++i) {
            units[base + i] = text.charCodeAt(i);
        }
        return at;
    }

    // The result's code units as a string, a piece at a time: String.fromCharCode takes its arguments
    // on the stack.
    function resultText() {
        const units = core._zentrax_result_units();
        const base = core._zentrax_result() >>> 1;
        const heap = core.HEAPU16;
        const Piece = 8192;
        const pieces = [];
        for (let i = 0; i < units; i += Piece) {
            pieces.push(String.fromCharCode.apply(null, heap.subarray(base + i, base + Math.min(units, i + Piece))));
        }
        return pieces.join('');
    }

    function run(call, text, password) {
        const textAt = place(text);
        const passwordAt = textAt === null ? null : place(password);
        try {
            if (textAt === null || passwordAt === null) {
                return { outcome: 'nothing', text: '' };
            }
            const outcome = Outcomes[call(textAt, text.length, passwordAt, password.length)];
            return { outcome, text: outcome === 'text' ? resultText() : '' };
        } finally {
            core._zentrax_release_result();
            if (passwordAt !== null) {
                core._zentrax_release_buffer(passwordAt, password.length);
            }
            if (textAt !== null) {
                core._zentrax_release_buffer(textAt, text.length);
            }
        }
    }

    return {
        encrypt: (text, password) => run(core._zentrax_encrypt, text, password),
        decrypt: (text, password) => run(core._zentrax_decrypt, text, password),
    };
}

if (typeof module !== 'undefined') {
    module.exports = { zentraxCodec };
}
