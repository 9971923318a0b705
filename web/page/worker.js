// SPDX-License-Identifier: MIT
// The page's worker: runs each press's cipher work off the page's thread, so the page keeps painting
// and answering while a large text is encrypted or decrypted. Its script is zentrax-core.js, codec.js
// and this file, made into one blob: URL by the page. It takes { op: 'encrypt' | 'decrypt', text,
// password } and answers with the codec's { outcome, text }, one press after another.
'use strict';

const codecReady = createZentraxCore().then((core) => zentraxCodec(core));

self.onmessage = (event) => {
    const { op, text, password } = event.data;
    codecReady.then((codec) => {
        let answer;
        try {
            answer = op === 'encrypt' ? codec.encrypt(text, password) : codec.decrypt(text, password);
        } catch (error) {
            answer = { outcome: 'nothing', text: '' }; // the module's memory could not grow for the strings
        }
        self.postMessage(answer);
    });
};
