// SPDX-License-Identifier: MIT
// The presses of EncRypt and DecRypt and the worker's life: the cipher work runs in a worker, one press at
// a time, so the page keeps painting and answering during a long one. While a press runs the page says
// it is busy, and clicks are dropped until its result shows, as the window drops clicks made while it
// works. A worker the browser ended (out of memory on a huge text) ends its press with nothing, as the
// window does when memory runs out, and the next press gets a new one. Runs before window.js, in one
// script.
'use strict';

// The worker's module runs on WebAssembly's 128-bit vectors (SIMD128), which every browser of the last five
// years has: this module of one function on them validates exactly where they are. Without them the page
// says plainly that it needs a newer browser and starts no worker; its presses then do nothing. The page
// names the core it runs in the data-core attribute of its root, for its tests: "simd128" or "none".
// Its bytes: the header; one type, () -> v128; one function of it; its body i32.const 0, i8x16.splat.
const Simd128Probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0,
    65, 0, 253, 15, 11]);

// workerSource: the worker's whole script. showBusy(on): shows that a press runs, or no longer does.
// Starts the worker at once where the browser can run it.
function Presses(workerSource, showBusy) {
    const runs = typeof WebAssembly === 'object' && WebAssembly.validate(Simd128Probe);
    document.documentElement.dataset.core = runs ? 'simd128' : 'none';
    if (!runs) {
        document.getElementById('needsNewerBrowser').hidden = false;
        return { takes: () => false, run() {}, stop() {} };
    }
    let worker = null;
    let busy = false;
    // When the last press ended, its result in the box: a click made before then (waiting while the page
    // put a large result into the box) is as stale as one made while the worker ran.
    let pressEnded = 0;
    let pending = null;

    function answered(answer) {
        const done = pending;
        pending = null;
        if (done !== null) {
            done(answer);
        }
    }
    function start() {
        const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
        worker = new Worker(url);
        URL.revokeObjectURL(url);
        worker.onmessage = (event) => answered(event.data);
        worker.onerror = (event) => {
            event.preventDefault();
            worker.terminate();
            start();
            answered({ outcome: 'nothing', text: '' });
        };
    }
    start();

    return {
        // Whether a click made at timeStamp presses its button: not while a press runs, nor before the
        // last one's result showed.
        takes(timeStamp) {
            return !busy && timeStamp >= pressEnded;
        },
        // Runs op ('encrypt' or 'decrypt') on text and password in the worker; done(answer) gets the
        // codec's { outcome, text } once the page is no longer busy.
        run(op, text, password, done) {
            busy = true;
            showBusy(true);
            pending = (answer) => {
                busy = false;
                showBusy(false);
                done(answer);
                pressEnded = performance.now();
            };
            worker.postMessage({ op, text, password });
        },
        // Ends the worker for good.
        stop() {
            worker.terminate();
        },
    };
}
