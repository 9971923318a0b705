// SPDX-License-Identifier: MIT
// The hook of the page's test build, run before the page's own script. It records what the page complains
// of, for drivers that cannot read a browser's console: console errors and warnings, uncaught errors and
// rejections, failed loads, errors of its workers, every refusal by the page's policy, and a window.close()
// that leaves the window open. It also puts a clock the test controls in place of the page's interval timers:
// time stands still until testClock.advance(ms) moves it on, delivering every tick that falls due on the way,
// in time order.
'use strict';

(() => {
    const complaints = [];
    const note = (what) => complaints.push(String(what));
    for (const level of ['error', 'warn']) {
        const original = console[level].bind(console);
        console[level] = (...args) => {
            note(`console.${level}: ${args.join(' ')}`);
            original(...args);
        };
    }
    // Captured, so that a picture or script that fails to load (whose error does not bubble) counts too.
    window.addEventListener('error', (event) => {
        const target = event.target;
        note(target === window ? `error: ${event.message}` : `failed to load: ${target.src || target.tagName}`);
    }, true);
    window.addEventListener('unhandledrejection', (event) => note(`unhandled rejection: ${event.reason}`));
    document.addEventListener('securitypolicyviolation', (event) => {
        note(`refused by the policy: ${event.effectiveDirective} ${event.blockedURI}`);
    });
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
        constructor(...args) {
            super(...args);
            this.addEventListener('error', (event) => note(`worker error: ${event.message}`));
        }
    };
    // A browser refuses window.close() in a window no script opened, and Firefox and WebKit say so nowhere a
    // driver reads: every call is recorded, and where the window does close, the record goes with it.
    const close = window.close.bind(window);
    window.close = () => {
        note('window.close() in a window that stays open');
        close();
    };
    window.testComplaints = () => complaints.slice();
    // The page as a browser without WebAssembly's 128-bit vector instructions shows it.
    if (location.hash === '#without-simd128') {
        WebAssembly.validate = () => false;
    }

    let now = 0;
    let next = 1;
    const timers = new Map();
    window.setInterval = (callback, interval) => {
        const id = next++;
        timers.set(id, { callback, interval, due: now + interval });
        return id;
    };
    window.clearInterval = (id) => {
        timers.delete(id);
    };
    window.testClock = {
        advance(ms) {
            const end = now + ms;
            for (;;) {
                let first = null;
                for (const timer of timers.values()) {
                    if (timer.due <= end && (first === null || timer.due < first.due)) {
                        first = timer;
                    }
                }
                if (first === null) {
                    break;
                }
                now = first.due;
                first.due += first.interval;
                first.callback();
            }
            now = end;
        },
        running() {
            return timers.size;
        },
    };
})();
