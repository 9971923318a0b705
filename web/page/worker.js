// SPDX-License-Identifier: MIT
// The page's worker: runs each press's cipher work off the page's thread, so the page keeps painting
// and answering while a large text is encrypted or decrypted. Its script is zentrax-core.js, codec.js,
// the outcomes' names (ZentraxOutcomes) and this file, put together by assemble.py; the page makes it
// into one blob: URL. It takes { op: 'encrypt' | 'decrypt', text,
// password } and answers with the codec's { outcome, text }, one press after another.
'use strict';

// The module compiles its embedded WebAssembly at once (nothing is fetched, not even its own data: URL).
const codecReady = Promise.resolve().then(() => zentraxCodec(createZentraxCore(), ZentraxOutcomes));

self.onmessage = (event) => {
    const { op, text, password } = event.data;
    // A module that could not start answers every press with nothing, so the page never stays busy.
    codecReady.catch(() => null).then((codec) => {
        if (codec === null) {
            self.postMessage({ outcome: 'nothing', text: '' });
            return;
        }
        let answer;
        try {
            answer = op === 'encrypt' ? codec.encrypt(text, password) : codec.decrypt(text, password);
        } catch (error) {
            answer = { outcome: 'nothing', text: '' }; // the module's memory could not grow for the strings
        }
        self.postMessage(answer);
    });
};
