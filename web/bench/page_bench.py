#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Speed of the browser edition in headless Chromium, the page opened from disk.

  page_bench.py --page zentrax.html [--repetitions N]

Two figures a size (64 KiB, 1 MiB and 16 MiB of text: its UTF-16LE byte image) and direction, each the
median of the repetitions:
  worker  the codec in a worker made like the page's own, from the page's scripts: the call alone;
  press   a whole press, from the click to the next frame painted after the result is in the text box.
The texts are put into the box by script: a benchmark measures the press, not typing.
"""

import argparse
import os
import pathlib
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SIZES = [('64 KiB', 65536), ('1 MiB', 1 << 20), ('16 MiB', 16 << 20)]

# Runs in the page: a worker from the page's own scripts plus a timing loop, like core_bench.js.
WORKER_TIMING = r"""
const [units, repetitions, sampleSource, done] = arguments;
const timing = `
self.onmessage = (event) => {
    const { units, repetitions } = event.data;
    codecReady.then((codec) => {
        const text = sampleText(units);
        const password = 'sixteen chars pw';
        const ciphertext = codec.encrypt(text, password).text;
        const result = {};
        for (const [op, input, expected] of [['encrypt', text, ciphertext], ['decrypt', ciphertext, text]]) {
            const times = [];
            for (let i = 0; i < repetitions; ++i) {
                const start = performance.now();
                const answer = codec[op](input, password);
                times.push(performance.now() - start);
                if (answer.text !== expected) { throw new Error(op + ' gave another text'); }
            }
            result[op] = median(times);
        }
        self.postMessage(result);
    });
};`;
const source = [document.getElementById('zentraxWorker').textContent, sampleSource, timing].join('\n');
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
worker.onmessage = (event) => { worker.terminate(); done(event.data); };
worker.onerror = (event) => done({ error: event.message });
worker.postMessage({ units, repetitions });
"""

# Runs in the page: one press of the button, timed from its click to the frame after the result.
PRESS_TIMING = r"""
const [name, done] = arguments;
const body = document.body;
let start = 0;
const observer = new MutationObserver(() => {
    if (!body.classList.contains('busy')) {
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
    }
});
observer.observe(body, { attributes: true, attributeFilter: ['class'] });
start = performance.now();
document.getElementById(name).click();
"""

SET_TEXT = r"""
const [units, sampleSource] = arguments;
const sampleText = new Function(`${sampleSource}; return sampleText;`)();
document.getElementById('txtPlain').value = sampleText(units);
document.getElementById('txtPassword').value = 'sixteen chars pw';
"""


def median(values):
    return sorted(values)[len(values) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--page', type=pathlib.Path, required=True)
    parser.add_argument('--repetitions', type=int, default=5)
    args = parser.parse_args()
    sample = (pathlib.Path(__file__).parent / 'benchtext.js').read_text(encoding='utf-8')

    profile = tempfile.TemporaryDirectory(prefix='zentrax-page-bench-')
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium') or '/usr/bin/chromium'
    for argument in ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                     '--disable-component-update', '--disable-sync', f'--user-data-dir={profile.name}',
                     '--window-size=800,500']:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    driver = webdriver.Chrome(service=Service(shutil.which('chromedriver') or '/usr/bin/chromedriver'),
                              options=options)
    driver.set_script_timeout(600)
    try:
        # The page's policy lets only its own code run; the benchmark's scripts come through the driver,
        # which it does not govern, but the worker's timing loop is built inside the page, so the policy
        # is lifted for the benchmark's session.
        driver.execute_cdp_cmd('Page.setBypassCSP', {'enabled': True})
        driver.get(args.page.resolve().as_uri())
        print(f'page: {args.page.stat().st_size} bytes')
        for name, size in SIZES:
            units = size // 2
            worker = driver.execute_async_script(WORKER_TIMING, units, args.repetitions, sample)
            if 'error' in worker:
                sys.exit(f'page_bench.py: the worker failed: {worker["error"]}')
            presses = {'cmdEncrypt': [], 'cmdDecrypt': []}
            for _ in range(args.repetitions):
                driver.execute_script(SET_TEXT, units, sample)
                for button in presses:
                    presses[button].append(driver.execute_async_script(PRESS_TIMING, button))
            for op, button in (('encrypt', 'cmdEncrypt'), ('decrypt', 'cmdDecrypt')):
                press = median(presses[button])
                print(f'chromium {op} {name}: worker {worker[op]:.1f} ms, {size / worker[op] / 1e3:.1f} MB/s; '
                      f'press {press:.0f} ms')
    finally:
        driver.quit()
        profile.cleanup()


if __name__ == '__main__':
    main()
