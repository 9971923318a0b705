// SPDX-License-Identifier: MIT
// The interval timers of the credits banner. What the banner's sequence relies on:
//   1. An enabled timer ticks again and again, once every interval, until it is disabled; a tick does not
//      disable its timer.
//   2. Enabling a disabled timer starts a full interval from that moment.
//   3. Enabling a timer that is already enabled changes nothing: its countdown runs on.
//   4. Disabling a timer stops it at once; it delivers no further tick, not even one already due.
//   5. Ticks arrive one at a time on the page's thread, between its other events.
// The page's setInterval gives 1, 2 and 5; setEnabled gives 3 by doing nothing then, and 4 because a
// cleared interval runs no callback, not even one whose time had come.
'use strict';

class IntervalTimer {
    // interval in milliseconds; tick is called on each tick.
    constructor(interval, tick) {
        this.interval = interval;
        this.tick = tick;
        this.id = null;
    }

    get enabled() {
        return this.id !== null;
    }

    setEnabled(on) {
        if (on && this.id === null) {
            this.id = setInterval(this.tick, this.interval);
        } else if (!on && this.id !== null) {
            clearInterval(this.id);
            this.id = null;
        }
    }
}

if (typeof module !== 'undefined') {
    module.exports = { IntervalTimer };
}
