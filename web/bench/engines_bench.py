#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The 1 MiB EncRypt press in each browser engine the page is tested in, the page opened from disk.

  engines_bench.py --page zentrax.html [--engine ENGINE]... [--repetitions N] [--puppeteer FOLDER]

Three figures an engine, each the median of the repetitions, for a text whose UTF-16LE byte image is 1 MiB:
  cipher  the codec's encrypt call in a worker made like the page's own: the call alone;
  press   a whole press, from the click to the next frame painted after the result is in the text box;
  layout  the text box taking the press's result alone: its value set and the box laid out again.
The goal is a press of at most 1.0 s in every engine. The browsers run as the page's tests drive them
(web/tests/page_test.py), in a network namespace with loopback alone; an engine that is missing is left
out, saying why.
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / 'tests'))
import page_test  # noqa: E402  the browsers as the page's tests start them
from page_bench import PRESS_TIMING, median  # noqa: E402

UNITS = (1 << 20) // 2
PASSWORD = 'sixteen chars pw'

# Runs in the page: a worker from the page's own scripts and the benchmarks' text, which times the codec's
# encrypt call and hands the text back for the press.
CIPHER_TIMING = r"""
const [units, repetitions, password, sampleSource, done] = arguments;
const timing = `
self.onmessage = (event) => {
    const { units, repetitions, password } = event.data;
    codecReady.then((codec) => {
        const text = sampleText(units);
        const times = [];
        for (let i = 0; i < repetitions; ++i) {
            const start = performance.now();
            codec.encrypt(text, password);
            times.push(performance.now() - start);
        }
        self.postMessage({ text, cipher: median(times) });
    });
};`;
const source = [document.getElementById('zentraxWorker').textContent, sampleSource, timing].join('\n');
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
worker.onmessage = (event) => {
    worker.terminate();
    window.benchText = event.data.text;
    done(event.data.cipher);
};
worker.onerror = (event) => done('the worker failed: ' + event.message);
worker.postMessage({ units, repetitions, password });
"""

SET_TEXT = r"""
document.getElementById('txtPlain').value = window.benchText;
document.getElementById('txtPassword').value = arguments[0];
"""

# Runs in the page after a press: the box given its digits again, and laid out.
LAYOUT_TIMING = r"""
const box = document.getElementById('txtPlain');
const digits = box.value;
box.value = '';
void box.offsetHeight;
const start = performance.now();
box.value = digits;
void box.offsetHeight;
return [performance.now() - start, digits.length];
"""


def bench(engine, start, page, repetitions, sample):
    browser = start(1)
    try:
        browser.open(page.resolve().as_uri())
        cipher = browser.js_async(CIPHER_TIMING, UNITS, repetitions, PASSWORD, sample)
        if isinstance(cipher, str):
            raise SystemExit(f'engines_bench.py: {engine}: {cipher}')
        presses, layouts = [], []
        for _ in range(repetitions):
            browser.js(SET_TEXT, PASSWORD)
            presses.append(browser.js_async(PRESS_TIMING, 'cmdEncrypt'))
            layout, digits = browser.js(LAYOUT_TIMING)
            layouts.append(layout)
        print(f'{engine} ({browser.version()}) encrypt 1 MiB, {digits} digits: cipher {cipher:.0f} ms, '
              f'press {median(presses):.0f} ms, layout {median(layouts):.0f} ms', flush=True)
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--page', type=pathlib.Path, required=True)
    parser.add_argument('--engine', action='append', choices=['chromium', 'firefox', 'webkit'])
    parser.add_argument('--repetitions', type=int, default=5)
    parser.add_argument('--puppeteer', type=pathlib.Path, default=pathlib.Path('build-test-web/node-firefox'))
    args = parser.parse_args()
    sample = (pathlib.Path(__file__).parent / 'benchtext.js').read_text(encoding='utf-8')
    page_test.offline(sys.argv)
    for engine in args.engine or ['chromium', 'firefox', 'webkit']:
        # browser_of leaves by exit 77 where the engine is missing; its reason is printed and the next runs.
        try:
            start = page_test.browser_of(engine, args.puppeteer.resolve())
        except SystemExit:
            continue
        bench(engine, start, args.page, args.repetitions, sample)


if __name__ == '__main__':
    main()
