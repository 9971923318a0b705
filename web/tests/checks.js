// SPDX-License-Identifier: MIT
// Runs the named checks of a test under node: one line a check, "ok" or "FAILED" with the reason, then
// "N passed, N failed"; the exit status is 0 only when every check passed and there was one at least.
'use strict';

function runChecks(checks) {
    let passed = 0;
    let failed = 0;
    for (const [name, body] of checks) {
        try {
            body();
            ++passed;
            console.log(`ok: ${name}`);
        } catch (error) {
            ++failed;
            console.log(`FAILED: ${name}\n${error.message}`);
        }
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
}

module.exports = { runChecks };
