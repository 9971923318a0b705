// SPDX-License-Identifier: MIT
// Drives Debian's Firefox ESR for page_test.py over WebDriver BiDi, through puppeteer-core, which starts
// the browser given and downloads none. One request a line on standard input, one answer a line on
// standard output, both JSON: {"op": ..., ...} gives {"value": ...} or {"error": "..."}.
//   node bridge.js <folder where npm ci installed package-lock.json's packages>
'use strict';

const path = require('node:path');
const readline = require('node:readline');
const { createRequire } = require('node:module');

const puppeteer = createRequire(path.join(process.argv[2], 'package.json'))('puppeteer-core');

// The WebDriver key codes page_test.py sends, by the names puppeteer gives those keys.
const Keys = new Map([
    ['\ue003', 'Backspace'], ['\ue004', 'Tab'], ['\ue007', 'Enter'], ['\ue008', 'Shift'], ['\ue009', 'Control'],
    ['\ue00c', 'Escape'], ['\ue00d', ' '], ['\ue010', 'End'],
]);

let browser = null;
let main = null;
let page = null;
let scale = 1;
const complaints = [];

function watch(target) {
    target.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warn') {
            complaints.push(`console.${message.type()}: ${message.text()}`);
        }
    });
    target.on('pageerror', (error) => complaints.push(`error: ${error.message}`));
}

// A script as a WebDriver client gives it: a function body that reads its arguments from `arguments`,
// made into an expression, since the page's policy lets no script of the page make code from text.
function expression(body, args) {
    return `(function () { ${body} \n}).apply(null, ${JSON.stringify(args)})`;
}

const ops = {
    async start({ deviceScaleFactor }) {
        scale = deviceScaleFactor;
        browser = await puppeteer.launch({
            browser: 'firefox', executablePath: '/usr/bin/firefox-esr', protocol: 'webDriverBiDi', headless: true,
            extraPrefsFirefox: { 'dom.disable_open_during_load': false },
        });
        main = page = await browser.newPage();
        watch(page);
        await page.setViewport({ width: 800, height: 500, deviceScaleFactor });
        return browser.version();
    },
    async open({ url }) {
        await page.goto(url, { waitUntil: 'load' });
    },
    async js({ script, args }) {
        return page.evaluate(expression(script, args));
    },
    async jsAsync({ script, args }) {
        return page.evaluate(`new Promise((done) => (function () { ${script} \n}).apply(null, ` +
                             `[...${JSON.stringify(args)}, done]))`);
    },
    async click({ id }) {
        await page.click(`#${id}`);
    },
    // Clicks the controls one right after the other, from their places read once.
    async clicks({ ids }) {
        const places = await page.evaluate(expression(
            'return arguments[0].map((id) => { const r = document.getElementById(id).getBoundingClientRect();' +
            'return [r.left + r.width / 2, r.top + r.height / 2]; });', [ids]));
        for (const [x, y] of places) {
            await page.mouse.click(x, y);
        }
    },
    async keys({ keys }) {
        for (const key of keys) {
            for (const character of key) {
                if (Keys.has(character)) {
                    await page.keyboard.press(Keys.get(character));
                } else {
                    await page.keyboard.type(character);
                }
            }
        }
    },
    async chord({ modifier, key }) {
        await page.keyboard.down(Keys.get(modifier));
        await page.keyboard.press(key);
        await page.keyboard.up(Keys.get(modifier));
    },
    async screenshot() {
        return page.screenshot({ encoding: 'base64' });
    },
    async size({ width, height }) {
        await page.setViewport({ width, height, deviceScaleFactor: scale });
    },
    async complaints() {
        return complaints.splice(0);
    },
    // Clicks the control that opens a window of the page's making, and drives that window from then on.
    async popup({ id }) {
        const opened = new Promise((resolve) => page.once('popup', resolve));
        await page.click(`#${id}`);
        page = await opened;
        watch(page);
        await page.waitForFunction(() => document.readyState === 'complete');
    },
    async closed() {
        return page.isClosed();
    },
    async back() {
        page = main;
    },
    async quit() {
        await browser.close();
        browser = null;
    },
};

const lines = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
lines.on('line', (line) => {
    queue = queue.then(async () => {
        const request = JSON.parse(line);
        let answer;
        try {
            const value = await ops[request.op](request);
            answer = { value: value === undefined ? null : value };
        } catch (error) {
            answer = { error: String(error && error.stack || error) };
        }
        process.stdout.write(`${JSON.stringify(answer)}\n`);
    });
});
lines.on('close', () => queue.then(() => browser && browser.close()));
