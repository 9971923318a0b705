// SPDX-License-Identifier: MIT
// The codec of zentrax-core.js for a script: texts in and out as JavaScript strings, which are UTF-16 code
// units like the codec's texts, so every unit (a lone surrogate, a NUL) passes as it is. Each call wipes
// the module's memory that held the text, the password and the result before it returns.
'use strict';

// core: the module createZentraxCore() gave; outcomes: the names of the module's outcomes (ZentraxOutcome
// in webcodec.h), entry i the name of value i, as assemble.py reads them there. Returns { encrypt,
// decrypt }, each (text, password) giving { outcome, text }: outcome 'text' with the new text of the text
// box, 'nothing', or 'invalidPassword'.
function zentraxCodec(core, outcomes) {
    const ascii = new TextDecoder('utf-8');
    const utf16 = new TextDecoder('utf-16le');
    const utf8 = new TextEncoder();

    // A buffer of the module holding text's code units, or null when its memory ran out.
    function placeUnits(text) {
        const at = core._zentrax_buffer(2 * text.length);
        if (at !== 0) {
            const units = core.HEAPU16;
            const base = at >>> 1;
            for (let i = 0; i < text.length; ++i) {
                units[base + i] = text.charCodeAt(i);
            }
        }
        return { at, size: 2 * text.length };
    }

    // A buffer of the module holding text as UTF-8, or null when its memory ran out. Ciphertext text is
    // ASCII, one byte a character, written straight into the buffer; any other text is encoded first.
    function placeUtf8(text) {
        let at = core._zentrax_buffer(text.length);
        if (at === 0) {
            return { at, size: 0 };
        }
        const { read, written } = utf8.encodeInto(text, core.HEAPU8.subarray(at, at + text.length));
        if (read === text.length && written === text.length) {
            return { at, size: text.length };
        }
        core._zentrax_release_buffer(at, text.length);
        const bytes = utf8.encode(text); // a lone surrogate becomes U+FFFD, refused like any non-digit
        at = core._zentrax_buffer(bytes.length);
        if (at !== 0) {
            core.HEAPU8.set(bytes, at);
        }
        return { at, size: bytes.length };
    }

    // The result's code units as a string. A decoder is the fast way, but replaces unpaired surrogates,
    // so a message holding one is read a piece at a time (String.fromCharCode takes its arguments on the
    // stack).
    function message() {
        const at = core._zentrax_result();
        const size = core._zentrax_result_size();
        if (core._zentrax_result_is_well_formed()) {
            return utf16.decode(core.HEAPU8.subarray(at, at + size));
        }
        const heap = core.HEAPU16;
        const base = at >>> 1;
        const units = size / 2;
        const Piece = 8192;
        const pieces = [];
        for (let i = 0; i < units; i += Piece) {
            pieces.push(String.fromCharCode.apply(null, heap.subarray(base + i, base + Math.min(units, i + Piece))));
        }
        return pieces.join('');
    }

    function digits() {
        const at = core._zentrax_result();
        return ascii.decode(core.HEAPU8.subarray(at, at + core._zentrax_result_size()));
    }

    // Runs call(text buffer, its length, password buffer, its units) and reads its result with read.
    function run(call, textBuffer, length, password, read) {
        const key = textBuffer.at === 0 ? null : placeUnits(password);
        try {
            if (textBuffer.at === 0 || key.at === 0) {
                return { outcome: 'nothing', text: '' };
            }
            const outcome = outcomes[call(textBuffer.at, length, key.at, password.length)];
            return { outcome, text: outcome === 'text' ? read() : '' };
        } finally {
            core._zentrax_release_result();
            if (key !== null) {
                core._zentrax_release_buffer(key.at, key.size);
            }
            core._zentrax_release_buffer(textBuffer.at, textBuffer.size);
        }
    }

    return {
        encrypt: (text, password) => {
            const units = placeUnits(text);
            return run(core._zentrax_encrypt, units, text.length, password, digits);
        },
        decrypt: (text, password) => {
            const bytes = placeUtf8(text);
            return run(core._zentrax_decrypt, bytes, bytes.size, password, message);
        },
    };
}

if (typeof module !== 'undefined') {
    module.exports = { zentraxCodec };
}
