#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The page opened from disk in one browser engine and driven as a user would: the driver's key events and
mouse clicks, never values set from script. The same checks run in each engine:
  chromium  Debian's Chromium, headless, through chromedriver and Selenium;
  firefox   Debian's Firefox ESR, headless, over WebDriver BiDi through puppeteer-core (web/tests/firefox);
  webkit    WebKitGTK's MiniBrowser under Xvfb, through WebKitWebDriver and Selenium.
The browser and its driver run in a network namespace of their own with loopback alone. The page driven
is the test build (--page), whose hook records the page's complaints and lets the test set its clock; the
released page (--released) is checked to hold no hook. Exits 77 (skipped) with the reason where the
engine, its driver or what drives it is missing.

  page_test.py --engine ENGINE --page zentrax-test.html --released zentrax.html --assets <assets folder>
               --vectors <codec-vectors.txt> [--puppeteer <folder npm ci installed web/tests/firefox into>]
"""

import argparse
import base64
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

CHROMIUM = '/usr/bin/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
FIREFOX = '/usr/bin/firefox-esr'
WEBKITDRIVER = '/usr/bin/WebKitWebDriver'
MINIBROWSER = next(iter(sorted(pathlib.Path('/usr/lib').glob('*/webkit2gtk-4.*/MiniBrowser'))), None)
XVFB = '/usr/bin/Xvfb'


def skip(reason):
    print(f'skipped: {reason}')
    sys.exit(77)


class Keys:
    """The keys the checks send, as WebDriver codes them."""
    BACKSPACE = '\ue003'
    TAB = '\ue004'
    ENTER = '\ue007'
    SHIFT = '\ue008'
    CONTROL = '\ue009'
    ESCAPE = '\ue00c'
    SPACE = '\ue00d'
    END = '\ue010'


# Each control's place in the window: left, top, width, height in CSS pixels.
PLACES = {
    'Image1': (8, 0, 75, 200),
    'Image2': (176, 0, 355, 15),
    'txtPlain': (104, 16, 513, 185),
    'cmdEncrypt': (104, 208, 89, 17),
    'cmdDecrypt': (208, 208, 89, 17),
    'Command2': (424, 208, 89, 17),
    'Command1': (528, 208, 89, 17),
    'Label1': (8, 216, 57, 17),
    'txtPassword': (8, 232, 137, 19),
    'chkHide': (152, 232, 97, 17),
    'Image3': (320, 232, 300, 20),
}
# Which picture each control shows, and where in the picture its box begins: a 100 x 20 face is drawn
# centred on its 89 x 17 button and cut off at the button's edges.
PICTURES = {
    'Image1': ('name', 0, 0),
    'Image2': ('title', 0, 0),
    'Image3': ('credits', 0, 0),
    'cmdEncrypt': ('encrypt', 5, 1),
    'cmdDecrypt': ('decrypt', 5, 1),
    'Command1': ('exit', 5, 1),
    'Command2': ('about', 5, 1),
}
TAB_ORDER = ['txtPlain', 'txtPassword', 'chkHide', 'cmdEncrypt', 'cmdDecrypt', 'Command1', 'Command2']


def read_png(data):
    """Width, height and rows of RGBA pixels of an 8-bit, non-interlaced PNG (what Chromium writes)."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    at, idat, header = 8, b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', chunk)
        elif kind == b'IDAT':
            idat += chunk
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and interlace == 0 and colour in (2, 6), f'unexpected PNG format {header}'
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line) if channels == 4 else
                    b''.join(bytes(line[i:i + 3]) + b'\xff' for i in range(0, stride, 3)))
        previous = line
    return width, height, rows


def region(image, left, top, width, height):
    _, _, rows = image
    return [row[4 * left:4 * (left + width)] for row in rows[top:top + height]]


class Element:
    """A control of the page, by its id."""

    def __init__(self, browser, name):
        self.browser = browser
        self.name = name

    def click(self):
        self.browser.click(self.name)

    def is_displayed(self):
        return self.browser.js('const e = document.getElementById(arguments[0]);'
                               'return e !== null && e.getClientRects().length > 0 && '
                               "getComputedStyle(e).visibility !== 'hidden';", self.name)

    def get_attribute(self, attribute):
        return self.browser.js('return document.getElementById(arguments[0]).getAttribute(arguments[1]);',
                               self.name, attribute)

    @property
    def text(self):
        return self.browser.js('return document.getElementById(arguments[0]).innerText.trim();', self.name)


class Browser:
    """One browser with a fresh profile of its own. What every engine's driver gives the checks."""
    engine = None

    def __init__(self, scale):
        self.scale = scale
        self.left = []  # what the pages left since complaints() was last called recorded

    def element(self, name):
        return Element(self, name)

    def value(self, name):
        return self.js('return document.getElementById(arguments[0]).value;', name)

    def active(self):
        return self.js('return document.activeElement ? document.activeElement.id : null;')

    def texts(self, selector):
        return self.js('return Array.from(document.querySelectorAll(arguments[0]), (e) => e.innerText.trim());',
                       selector)

    def opener(self, url):
        """Puts a button into the page that opens url in a window of the page's making: a click, as a
        browser blocks a window a script opens unasked."""
        self.js("const button = document.createElement('button'); button.id = 'testOpener';"
                "button.style = 'position: fixed; left: 0; top: 0; width: 20px; height: 20px';"
                "button.addEventListener('click', () => window.open(arguments[0]));"
                'document.body.append(button);', url)

    def open(self, url):
        """Opens url in this tab, keeping for complaints() what the test build's hook recorded on the page it
        leaves, whose records end with it."""
        self.left += self.page_complaints()
        self.go(url)

    def page_complaints(self):
        """What the test build's hook recorded since the page opened; nothing on a page without the hook."""
        return self.js("return typeof testComplaints === 'function' ? testComplaints() : [];")

    def complaints(self):
        """What the pages left since the last call recorded, and what the console said meanwhile."""
        found, self.left = self.left + self.console_complaints(), []
        return found

    def console_complaints(self):
        return []

    def type_long(self, name, text):
        # Typing a million keys would take the driver minutes; the text is put into the box as a paste would.
        self.click(name)
        self.js("const box = document.getElementById(arguments[0]); box.value = arguments[1];"
                "box.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));", name, text)

    def wait(self, condition, what, timeout=60):
        end = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > end:
                raise AssertionError(f'timed out: {what}')
            time.sleep(0.05)

    def screenshot(self):
        return read_png(self.screenshot_png())

    def rect(self, name):
        return self.js('const r = document.getElementById(arguments[0]).getBoundingClientRect();'
                       'return [r.left, r.top, r.width, r.height];', name)


class SeleniumBrowser(Browser):
    def __init__(self, driver, scale):
        super().__init__(scale)
        self.driver = driver
        self.driver.set_script_timeout(120)
        self.main = self.driver.current_window_handle

    def close(self):
        self.driver.quit()

    def version(self):
        caps = self.driver.capabilities
        return f"{caps.get('browserName')} {caps.get('browserVersion')}"

    def go(self, url):
        self.driver.get(url)

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def js_async(self, script, *arguments):
        return self.driver.execute_async_script(script, *arguments)

    def settle(self):
        pass

    def click(self, name):
        self.driver.find_element(By.ID, name).click()
        self.settle()

    def clicks(self, names):
        chain = ActionChains(self.driver, duration=0)
        for name in names:
            chain.click(self.driver.find_element(By.ID, name))
        chain.perform()

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()
        self.settle()

    def chord(self, modifier, key):
        ActionChains(self.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()
        self.settle()

    def screenshot_png(self):
        return self.driver.get_screenshot_as_png()

    def set_size(self, width, height):
        self.driver.set_window_size(width, height)

    def popup(self, url):
        self.opener(url)
        self.click('testOpener')
        self.wait(lambda: len(self.driver.window_handles) == 2, 'the page opens a window')
        self.driver.switch_to.window(next(h for h in self.driver.window_handles if h != self.main))
        self.wait(lambda: self.js('return document.readyState;') == 'complete', 'the window loads the page')

    def closed(self):
        return len(self.driver.window_handles) == 1

    def back(self):
        self.driver.switch_to.window(self.main)


class Chromium(SeleniumBrowser):
    engine = 'chromium'

    def __init__(self, scale):
        self.profile = tempfile.TemporaryDirectory(prefix='zentrax-page-test-')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for argument in ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                         '--disable-component-update', '--disable-sync', f'--user-data-dir={self.profile.name}',
                         '--window-size=800,500', f'--force-device-scale-factor={scale}',
                         '--force-color-profile=srgb', '--host-resolver-rules=MAP * ~NOTFOUND',
                         '--disable-extensions', '--disable-popup-blocking']:
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument('--no-sandbox')  # Chromium refuses to start its sandbox as root
        # The console of the page and of its worker, where the browser's own warnings show too.
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        super().__init__(webdriver.Chrome(service=ChromeService(CHROMEDRIVER), options=options), scale)

    def close(self):
        super().close()
        self.profile.cleanup()

    def console_complaints(self):
        return [entry['message'] for entry in self.driver.get_log('browser') if entry['level'] in ('SEVERE', 'WARNING')]

    def type_long(self, name, text):
        self.click(name)
        self.driver.execute_cdp_cmd('Input.insertText', {'text': text})


class WebKit(SeleniumBrowser):
    """MiniBrowser in automation mode on the display of an Xvfb of its own. WebKitGTK draws at twice the
    pixels where GDK_SCALE=2."""
    engine = 'webkit'

    def __init__(self, scale):
        self.display = Display()
        os.environ['DISPLAY'] = self.display.name
        os.environ['GDK_SCALE'] = str(scale)
        options = WebKitGTKOptions()
        options.binary_location = str(MINIBROWSER)
        options.add_argument('--automation')
        try:
            driver = webdriver.WebKitGTK(executable_path=WEBKITDRIVER, options=options)
        except Exception:
            self.display.close()
            raise
        super().__init__(driver, scale)
        self.driver.set_window_size(800, 500)

    def close(self):
        try:
            super().close()
        finally:
            self.display.close()

    # Right after an action, WebKitWebDriver may still answer from the frame before it: two animation
    # frames later the page shows what the action did.
    def settle(self):
        try:
            self.js_async('const done = arguments[0];'
                          'requestAnimationFrame(() => requestAnimationFrame(() => done()));')
        except NoSuchWindowException:
            pass  # the action closed the window (Exit)


class Display:
    """An Xvfb server of its own."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen([XVFB, '-displayfd', str(write), '-nolisten', 'tcp', '-screen', '0',
                                        '1280x800x24'], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError('Xvfb did not start')
        self.name = f':{number}'

    def close(self):
        self.server.terminate()
        self.server.wait()


class Firefox(Browser):
    """Firefox ESR driven by web/tests/firefox/bridge.js."""
    engine = 'firefox'

    def __init__(self, scale, puppeteer):
        super().__init__(scale)
        self.bridge = subprocess.Popen(['node', str(pathlib.Path(__file__).parent / 'firefox' / 'bridge.js'),
                                        str(puppeteer)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.browser_version = self.call('start', deviceScaleFactor=scale)
        except Exception:
            self.bridge.kill()
            raise

    def call(self, op, **arguments):
        self.bridge.stdin.write(json.dumps({'op': op, **arguments}) + '\n')
        self.bridge.stdin.flush()
        line = self.bridge.stdout.readline()
        if not line:
            raise RuntimeError(f'the Firefox driver ended during {op}')
        answer = json.loads(line)
        if 'error' in answer:
            raise RuntimeError(f'{op}: {answer["error"]}')
        return answer['value']

    def close(self):
        try:
            self.call('quit')
        finally:
            self.bridge.stdin.close()
            self.bridge.wait()

    def version(self):
        return self.browser_version

    def go(self, url):
        self.call('open', url=url)

    def js(self, script, *arguments):
        return self.call('js', script=script, args=list(arguments))

    def js_async(self, script, *arguments):
        return self.call('jsAsync', script=script, args=list(arguments))

    def click(self, name):
        self.call('click', id=name)

    def clicks(self, names):
        self.call('clicks', ids=names)

    def keys(self, *keys):
        self.call('keys', keys=list(keys))

    def chord(self, modifier, key):
        self.call('chord', modifier=modifier, key=key)

    def console_complaints(self):
        return self.call('complaints')

    def screenshot_png(self):
        return base64.b64decode(self.call('screenshot'))

    def set_size(self, width, height):
        self.call('size', width=width, height=height)

    def popup(self, url):
        self.opener(url)
        self.call('popup', id='testOpener')

    def closed(self):
        return self.call('closed')

    def back(self):
        self.call('back')


# The command line's arguments, and what starts the engine's browser at a pixel ratio, set by main() before
# the tests run.
ARGUMENTS = None
START = None


class PageTest(unittest.TestCase):
    """The checks, each on a fresh page, in one browser at the device pixel ratio SCALE."""

    SCALE = 1

    @classmethod
    def setUpClass(cls):
        cls.page = ARGUMENTS.page.resolve().as_uri()
        cls.released = ARGUMENTS.released.resolve().as_uri()
        cls.released_path = ARGUMENTS.released
        cls.assets = ARGUMENTS.assets.resolve()
        cls.vectors = []
        for line in ARGUMENTS.vectors.read_text(encoding='latin-1').splitlines():
            if line.strip() and not line.startswith('#'):
                text, password, ciphertext, note = line.split('\t')
                cls.vectors.append((cls.text(text), cls.text(password), ciphertext, note))
        began = time.monotonic()
        cls.browser = START(cls.SCALE)
        cls.started = time.monotonic()
        cls.browser.open(cls.page)
        assert cls.browser.js('return typeof testComplaints;') == 'function', f'{cls.page} has no test hook'
        core = cls.browser.js('return document.documentElement.dataset.core;')
        print(f'{cls.browser.engine}: {cls.browser.version()} at pixel ratio {cls.SCALE}, started in '
              f'{cls.started - began:.1f} s; the page runs the WebAssembly core {core}', file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        took = time.monotonic() - cls.started
        print(f'{cls.browser.engine}: the checks at pixel ratio {cls.SCALE} took {took:.1f} s', file=sys.stderr)

    def setUp(self):
        self.browser.open('about:blank')  # from another page first, in the same tab, as a user reaches it
        self.fresh()

    def tearDown(self):
        # No check may leave a complaint, on any page it opened: an error, a warning or a refusal by the page's
        # policy.
        self.browser.open('about:blank')
        complaints = self.browser.complaints()
        if self._testMethodName != 'test_the_complaint_check_catches_a_planted_complaint':
            self.assertEqual(complaints, [], 'the page complained')

    @staticmethod
    def text(image):
        return bytes.fromhex(image).decode('utf-16-le', 'surrogatepass')

    def vector(self, note_start):
        return next(row for row in self.vectors if row[3].startswith(note_start))

    def fresh(self):
        """The page as it starts, in the current browser."""
        self.browser.open(self.page)
        self.browser.wait(lambda: self.browser.active() == 'txtPlain', 'the text box has the focus at start')

    def press(self, name, expect_text=None, what=''):
        self.browser.element(name).click()
        self.browser.wait(lambda: not self.browser.js("return document.body.classList.contains('busy');"),
                          f'{name} finishes')
        if expect_text is not None:
            self.browser.wait(lambda: self.browser.value('txtPlain') == expect_text, what or f'{name} gives the text')

    def type_into(self, name, *keys):
        self.browser.element(name).click()
        self.browser.keys(*keys)

    # The checks, each on a fresh page.

    def test_starts_as_the_window_does(self):
        b = self.browser
        assert b.value('txtPlain') == '' and b.value('txtPassword') == ''
        assert b.element('chkHide').get_attribute('aria-checked') == 'false'
        assert not b.element('Image3').is_displayed()
        assert b.js('return document.title;') == 'Quorvane AES Implementation'
        left, top, width, height = b.rect('frmMain')
        assert (width, height) == (633, 257), (width, height)
        view = b.js('return [window.innerWidth, window.innerHeight];')
        assert abs(left - (view[0] - 633) / 2) <= 1 and abs(top - (view[1] - 257) / 2) <= 1, (left, top, view)
        # [control, CSS property, value]: the colours of the window's controls, the text box's scroll bar
        # and wrapping, the captions.
        looks = [
            ('frmMain', 'backgroundColor', 'rgb(0, 0, 0)'),
            ('txtPlain', 'backgroundColor', 'rgb(0, 0, 0)'),
            ('txtPlain', 'color', 'rgb(192, 192, 192)'),
            ('txtPlain', 'overflowY', 'scroll'),
            ('txtPlain', 'overflowX', 'hidden'),
            ('txtPlain', 'overflowWrap', 'anywhere'),
            ('Label1', 'color', 'rgb(255, 0, 0)'),
            ('Label1', 'backgroundColor', 'rgba(0, 0, 0, 0)'),
            ('chkHide', 'color', 'rgb(255, 0, 0)'),
            ('chkHide', 'backgroundColor', 'rgb(0, 0, 0)'),
        ]
        for name, prop, expected in looks:
            found = b.js('return getComputedStyle(document.getElementById(arguments[0]))[arguments[1]];', name, prop)
            assert found == expected, f'{name} {prop} is {found}, not {expected}'
        assert b.element('Label1').text == 'Password:' and b.element('chkHide').text == 'M4sk P4ssw0rd'

    def test_runs_on_the_simd128_core(self):
        b = self.browser
        assert b.js('return document.documentElement.dataset.core;') == 'simd128'
        assert not b.element('needsNewerBrowser').is_displayed()
        vector = self.vector('5 characters')
        self.type_into('txtPlain', vector[0])
        self.type_into('txtPassword', vector[1])
        self.press('cmdEncrypt', vector[2], 'the SIMD128 core gives the known ciphertext')

    def test_a_browser_without_simd128_is_told_it_needs_a_newer_one(self):
        b = self.browser
        # The check fails as it does in a browser without the instructions: the test build's hook makes
        # validate refuse the probe.
        b.open('about:blank')  # else only the fragment changes, and the page is not loaded again
        b.open(self.page + '#without-simd128')
        b.wait(lambda: b.active() == 'txtPlain', 'the text box has the focus at start')
        assert b.js('return document.documentElement.dataset.core;') == 'none'
        message = b.element('needsNewerBrowser')
        assert message.is_displayed()
        assert 'needs a browser from the last five years' in message.text, message.text
        self.type_into('txtPlain', 'x')
        self.type_into('txtPassword', 'y')
        b.element('cmdEncrypt').click()
        assert b.value('txtPlain') == 'x' and not b.js("return document.body.classList.contains('busy');")

    def test_asks_for_nothing_outside_the_file(self):
        b = self.browser
        self.type_into('txtPlain', 'x')
        self.type_into('txtPassword', 'y')
        self.press('cmdEncrypt')
        assert len(b.value('txtPlain')) == 64
        # Chromium lists a request the policy refused too; Firefox and WebKit list neither a refused request
        # nor one the network refused. Every refusal by the policy is a complaint, which every check looks for.
        assert b.js("return performance.getEntriesByType('resource').length;") == 0
        assert b.js('return document.cookie;') == ''
        assert b.js('return localStorage.length + sessionStorage.length;') == 0
        policy = b.js("return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content;")
        assert "default-src 'none'" in policy and 'connect-src' not in policy, policy

    def test_every_control_lies_at_its_place(self):
        b = self.browser
        self.press('Command2')
        b.js('testClock.advance(500);')  # the banner shows, so its box can be measured
        left, top, _, _ = b.rect('frmMain')
        for name, place in PLACES.items():
            x, y, width, height = b.rect(name)
            found = (x - left, y - top, width, height)
            assert all(abs(f - p) <= 2 for f, p in zip(found, place)), f'{name} at {found}, not {place}'

    def test_pictures_are_the_windows_own(self):
        b = self.browser
        self.press('Command2')
        b.js('testClock.advance(500);')
        assert b.js('return window.devicePixelRatio;') == b.scale
        b.element('txtPlain').click()  # no button has the focus frame
        page = b.screenshot()
        places = {name: b.rect(name) for name in PICTURES}
        suffix = '@2x' if b.scale == 2 else ''
        # The window's own picture files, drawn by the same browser one below the other, each at its size.
        tops, top = {}, 0
        reference = tempfile.NamedTemporaryFile('w', suffix='.html', delete=False)
        with reference:
            reference.write('<!DOCTYPE html><body style="margin:0;background:#000">')
            for name, (picture, _, _) in PICTURES.items():
                width, height = {'name': (75, 200), 'title': (355, 15), 'credits': (300, 20)}.get(picture, (100, 20))
                source = (self.assets / f'{picture}{suffix}.jpg').as_uri()
                reference.write(f'<img src="{source}" style="position:absolute;left:0;top:{top}px;'
                                f'width:{width}px;height:{height}px">')
                tops[name] = top
                top += height + 4
        try:
            b.open(pathlib.Path(reference.name).as_uri())
            b.wait(lambda: b.js('return Array.from(document.images).every(i => i.complete && i.naturalWidth);'),
                   'the pictures load')
            drawn = b.screenshot()
        finally:
            os.unlink(reference.name)
        s = b.scale
        for name, (picture, dx, dy) in PICTURES.items():
            x, y, width, height = (round(v * s) for v in places[name])
            shown = region(page, x, y, width, height)
            expected = region(drawn, dx * s, (tops[name] + dy) * s, width, height)
            assert shown == expected, f'{name} does not show {picture}{suffix}.jpg pixel for pixel'

    def test_encrypts_a_typed_text_and_decrypts_it_back(self):
        text, password, ciphertext, _ = self.vector('line breaks as CR LF')
        lines = text.split('\r\n')
        assert len(lines) > 1, 'the row has line breaks'
        keys = [key for line in lines for key in (line, Keys.ENTER)][:-1]
        self.type_into('txtPlain', *keys)
        self.type_into('txtPassword', password)
        self.press('cmdEncrypt', ciphertext, 'EncRypt gives the known ciphertext, line breaks as CR LF')
        self.press('cmdDecrypt', '\n'.join(lines), 'DecRypt gives the typed text back')
        assert self.browser.value('txtPassword') == password

    def test_a_decrypted_texts_every_code_unit_shows_and_reads_back(self):
        b = self.browser
        # NUL, a lone surrogate, a tab, lone CR and LF, CR LF, U+2028, U+2029, and a stand-in character itself.
        units = [0x61, 0x0, 0x62, 0xD800, 0x9, 0xD, 0x63, 0xA, 0xD, 0xA, 0x2028, 0x2029, 0x2190, 0x64]
        shown = [0x61, 0x0, 0x62, 0xD800, 0x9, 0x2190, 0x63, 0x2193, 0xA, 0x21B5, 0xB6, 0x2190, 0x64]
        # The ciphertext, from the page's own engine and codec in a worker of the test's making.
        ciphertext = b.js_async('''
            const [units, done] = arguments;
            const source = document.getElementById('zentraxWorker').textContent + `
                self.onmessage = (event) => codecReady.then((codec) => self.postMessage(
                    codec.encrypt(String.fromCharCode(...event.data), 'pw').text));`;
            const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
            worker.onmessage = (event) => { worker.terminate(); done(event.data); };
            worker.postMessage(units);''', units)
        assert len(ciphertext) == 64, ciphertext
        self.type_into('txtPlain', ciphertext)
        self.type_into('txtPassword', 'pw')
        self.press('cmdDecrypt')
        same = 'return document.getElementById("txtPlain").value === String.fromCharCode(...arguments[0]);'
        assert b.js(same, shown), 'the box shows the stand-ins, and NUL and the lone surrogate as they are'
        self.press('cmdEncrypt', ciphertext, 'the box reads back every code unit it was given')

    def test_a_wrong_password_shows_the_box_until_ok(self):
        b = self.browser
        text, password, ciphertext, _ = self.vector('5 characters')
        self.type_into('txtPlain', ciphertext)
        self.type_into('txtPassword', password + 'x')
        self.press('cmdDecrypt')
        b.wait(lambda: b.element('msgBox').is_displayed(), 'the invalid-password box shows')
        assert b.element('msgBoxTitle').text == 'Error'
        assert b.element('msgBoxPrompt').text == '[AES] Invalid password.'
        assert b.element('msgBoxIcon').get_attribute('alt') == 'Information'
        assert b.texts('#msgBox button') == ['OK']
        assert b.active() == 'msgBoxOK'
        assert b.js("return document.getElementById('msgBox').matches(':modal');")
        b.keys(Keys.ENTER)
        b.wait(lambda: not b.element('msgBox').is_displayed(), 'OK closes the box')
        assert b.value('txtPlain') == ciphertext and b.value('txtPassword') == password + 'x'
        assert b.active() == 'cmdDecrypt'
        # Space on the focused DecRypt presses it again, and Esc closes the box as OK does.
        b.keys(Keys.SPACE)
        b.wait(lambda: b.element('msgBox').is_displayed(), 'Space on DecRypt shows the box again')
        b.keys(Keys.ESCAPE)
        b.wait(lambda: not b.element('msgBox').is_displayed(), 'Esc closes the box')
        assert b.active() == 'cmdDecrypt'
        # Malformed digits show nothing at all.
        self.type_into('txtPlain', Keys.BACKSPACE)
        self.press('cmdDecrypt')
        assert not b.element('msgBox').is_displayed() and b.value('txtPlain') == ciphertext[:-1]

    def test_the_mask_shows_asterisks_and_keeps_the_password(self):
        b = self.browser
        text, password, ciphertext, _ = self.vector('5 characters')
        self.type_into('txtPlain', text)
        self.type_into('txtPassword', password[:3])
        b.element('chkHide').click()
        assert b.element('chkHide').get_attribute('aria-checked') == 'true'
        assert b.value('txtPassword') == '***'
        self.type_into('txtPassword', Keys.END, password[3:] + 'zz', Keys.BACKSPACE, Keys.BACKSPACE)
        assert b.value('txtPassword') == '*' * len(password)
        self.press('cmdEncrypt', ciphertext, 'the masked password encrypts as typed')
        b.element('chkHide').click()
        b.keys(Keys.SPACE)  # Space on the focused check box toggles it too
        b.keys(Keys.SPACE)
        assert b.element('chkHide').get_attribute('aria-checked') == 'false'
        assert b.value('txtPassword') == password

    def test_tab_walks_the_controls_in_order(self):
        b = self.browser
        walked = [b.active()]
        for _ in TAB_ORDER:
            b.keys(Keys.TAB)
            walked.append(b.active())
        assert walked == TAB_ORDER + ['txtPlain'], walked
        b.chord(Keys.SHIFT, Keys.TAB)
        assert b.active() == 'Command2'

    def test_enter_and_escape_press_nothing(self):
        b = self.browser
        text, password, _, _ = self.vector('5 characters')
        self.type_into('txtPlain', text)
        self.type_into('txtPassword', password)
        for name in ['cmdEncrypt', 'cmdDecrypt', 'Command1', 'Command2', 'chkHide', 'txtPassword']:
            b.js('document.getElementById(arguments[0]).focus();', name)
            b.keys(Keys.ENTER)
            b.keys(Keys.ESCAPE)
        b.js('testClock.advance(1000);')
        assert b.value('txtPlain') == text and not b.element('Image3').is_displayed()
        assert b.element('chkHide').get_attribute('aria-checked') == 'false'
        assert b.element('frmMain').is_displayed()
        self.type_into('txtPlain', Keys.END, Keys.ENTER, 'x')
        assert b.value('txtPlain') == text + '\nx'

    def test_a_pasted_password_keeps_its_first_line(self):
        b = self.browser
        text, password, ciphertext, _ = self.vector('5 characters')
        self.type_into('txtPlain', password, Keys.ENTER, 'second line')
        b.chord(Keys.CONTROL, 'a')
        b.chord(Keys.CONTROL, 'x')
        self.type_into('txtPassword', '')
        b.chord(Keys.CONTROL, 'v')
        assert b.value('txtPassword') == password, b.value('txtPassword')
        self.type_into('txtPlain', ciphertext)
        self.press('cmdDecrypt', text, 'the pasted password decrypts')

    def test_about_shows_the_banner_on_time(self):
        b = self.browser
        # [press times in ms, then (time, banner shown) pairs checked in order], from a fresh page each.
        rows = [
            ('one press', [0], [(499, False), (500, True), (3999, True), (4000, False), (7500, False)]),
            ('presses within 4 s', [0, 1000, 3900], [(499, False), (500, True), (3999, True), (4000, False)]),
            ('again at 5 s', [0, 5000], [(5499, False), (5500, True), (7499, True), (7500, False), (9000, False)]),
            ('again at 7.2 s', [0, 7200], [(7400, False), (7800, False), (9000, False)]),
            ('again at 8 s', [0, 8000], [(8499, False), (8500, True), (11999, True), (12000, False)]),
        ]
        for name, presses, checks in rows:
            self.fresh()
            now = 0
            events = sorted([(t, 'press') for t in presses] + [(t, shown) for t, shown in checks],
                            key=lambda e: (e[0], e[1] != 'press'))
            for at, what in events:
                b.js('testClock.advance(arguments[0]);', at - now)
                now = at
                if what == 'press':
                    b.element('Command2').click()
                else:
                    assert b.element('Image3').is_displayed() == what, f'{name}: banner at {at} ms'
            b.js('testClock.advance(20000);')
            assert b.js('return testClock.running();') == 0, f'{name}: every timer stops'

    def test_a_narrow_view_scales_the_window_to_fit_whole(self):
        b = self.browser
        b.set_size(420, 500)
        try:
            b.wait(lambda: b.js('return window.innerWidth;') < 633, 'the view narrows')
            left, top, width, height = b.rect('frmMain')
            view = b.js('return [window.innerWidth, window.innerHeight];')
            assert left >= 0 and left + width <= view[0] + 0.5 and top >= 0 and top + height <= view[1] + 0.5
            assert abs(width - view[0]) <= 1 and abs(width / height - 633 / 257) < 0.01, (width, height, view)
        finally:
            b.set_size(800, 500)

    def test_presses_made_while_busy_are_dropped(self):
        b = self.browser
        units = 1 << 20  # large enough that the press is usually still under way at the next click
        # Which button each click reached, and whether the page was busy then: the driver sends each click
        # once the one before was handled, so a click lands during the worker's run, or after the press.
        # A machine quick enough to end the press first is given another try.
        for _ in range(5):
            self.fresh()
            b.type_long('txtPlain', 'x' * units)
            self.type_into('txtPassword', 'pw')
            b.js("window.clicks = []; document.addEventListener('click', (event) => window.clicks.push("
                 "[event.target.closest('button, [role]').id, document.body.classList.contains('busy')]), true);")
            b.clicks(['cmdEncrypt', 'Command2', 'cmdEncrypt'])
            b.wait(lambda: not b.js("return document.body.classList.contains('busy');"), 'the press ends', 60)
            clicks = b.js('return window.clicks;')
            assert clicks[0] == ['cmdEncrypt', False], clicks
            if clicks[1][1]:
                break
        assert clicks[1] == ['Command2', True], f'no click landed while the page was busy: {clicks}'
        assert b.js('return testClock.running();') == 0, 'About, pressed while busy, was not dropped'
        if clicks[2][1]:
            padded = (2 * units + 4 + 31) // 32 * 32
            assert len(b.value('txtPlain')) == 2 * padded, 'EncRypt, pressed while busy, was not dropped'

    def test_exit_empties_the_boxes_and_leaves_a_blank_page(self):
        b = self.browser
        assert b.js('return history.length;') > 1, 'the page was opened after another, in the same tab'
        self.type_into('txtPlain', 'some text')
        self.type_into('txtPassword', 'pass')
        b.element('Command1').click()
        assert b.js("return document.getElementById('frmMain');") is None
        assert b.js("return document.body.innerText.trim();") == ''
        # The tab stays open, and the browser said nothing of a window.close() refused: the complaints
        # check after every check covers that.

    def test_exit_closes_a_window_a_script_opened(self):
        b = self.browser
        b.popup(self.page)
        try:
            assert b.js('return window.opener !== null;')
            b.wait(lambda: b.active() == 'txtPlain', 'the text box has the focus at start')
            b.element('Command1').click()
            b.wait(b.closed, 'Exit closes the window')
        finally:
            b.back()

    def test_the_complaint_check_catches_a_planted_complaint(self):
        b = self.browser
        found = []
        seen = lambda text: any(text in c for c in found)
        # A picture from the network, which the page's policy refuses, a warning in the console and a
        # window.close() the browser refuses in this tab; where the driver reads the console, a warning in a
        # worker too, which only the console shows.
        b.js("const picture = document.createElement('img'); picture.src = 'http://127.0.0.1:9/planted.png';"
             "document.body.append(picture); console.warn('planted warning'); window.close();")
        if b.engine != 'webkit':
            b.js("new Worker(URL.createObjectURL(new Blob(['console.warn(\"planted worker warning\");'],"
                 "{ type: 'text/javascript' })));")
            b.wait(lambda: found.extend(b.console_complaints()) or seen('planted worker warning'), 'the worker warns')
        b.wait(lambda: any('127.0.0.1:9' in c for c in b.page_complaints()), 'the refused picture is recorded')
        self.fresh()  # what a page said counts after the check has left it too
        found += b.complaints()
        assert seen('planted warning') and seen('refused by the policy: img-src'), found
        assert seen('window.close() in a window that stays open'), found

    def test_the_released_page_holds_no_hook(self):
        b = self.browser
        b.open(self.released)
        b.wait(lambda: b.active() == 'txtPlain', 'the released page starts')
        assert b.js("return [typeof testComplaints, typeof testClock];") == ['undefined', 'undefined']
        assert b.js("return document.scripts.length;") == 2, 'the worker\'s script and the page\'s alone'
        released = pathlib.Path(self.released_path).read_bytes()
        assert b'testComplaints' not in released and b'testClock' not in released


class PageTestAtTwiceThePixelRatio(PageTest):
    """The checks that depend on the device pixel ratio, on a screen of two device pixels to the pixel."""

    SCALE = 2


def offline(argv):
    """Runs this test again inside a network namespace of its own, with loopback alone up, where the browser
    and its driver (which listens on loopback) can reach nothing else."""
    if os.environ.get('ZENTRAX_PAGE_TEST_OFFLINE') == '1':
        return
    os.environ['ZENTRAX_PAGE_TEST_OFFLINE'] = '1'
    inner = ['sh', '-c', 'ip link set lo up && exec "$@"', 'sh', sys.executable, *argv]
    # Without the right to make one (not root), a user namespace of its own gives it.
    for unshare in (['unshare', '--net'], ['unshare', '--net', '--map-root-user']):
        if subprocess.run([*unshare, 'true'], stderr=subprocess.DEVNULL).returncode == 0:
            sys.exit(subprocess.run([*unshare, *inner]).returncode)
    skip('no network namespace can be made here (unshare --net)')


def browser_of(engine, puppeteer):
    """Says why the engine cannot run here (exit 77), or gives what starts it at a pixel ratio."""
    global webdriver, ChromeService, WebKitGTKOptions, ActionChains, By, NoSuchWindowException
    missing = lambda path, package: (not path or not os.access(path, os.X_OK)) and \
        skip(f'{path or package} is not installed (scripts/install-deps.sh installs {package})')
    if engine in ('chromium', 'webkit'):
        try:
            from selenium import webdriver
            from selenium.webdriver.chrome.service import Service as ChromeService
            from selenium.webdriver.common.action_chains import ActionChains
            from selenium.webdriver.common.by import By
            from selenium.webdriver import WebKitGTKOptions
            from selenium.common.exceptions import NoSuchWindowException
        except ImportError:
            skip('Selenium for python3 is not installed (scripts/install-deps.sh installs python3-selenium)')
    if engine == 'chromium':
        missing(CHROMIUM, 'chromium')
        missing(CHROMEDRIVER, 'chromium-driver')
        return Chromium
    if engine == 'webkit':
        missing(WEBKITDRIVER, 'webkit2gtk-driver')
        missing(MINIBROWSER and str(MINIBROWSER), 'webkit2gtk-driver')
        missing(XVFB, 'xvfb')
        return WebKit
    missing(FIREFOX, 'firefox-esr')
    missing(shutil.which('node'), 'nodejs')
    if not (puppeteer / 'node_modules' / 'puppeteer-core' / 'package.json').is_file():
        skip(f'puppeteer-core is not installed in {puppeteer} (scripts/install-deps.sh runs npm ci there)')
    return lambda scale: Firefox(scale, puppeteer)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--engine', choices=['chromium', 'firefox', 'webkit'], required=True)
    parser.add_argument('--page', type=pathlib.Path, required=True, help="the page's test build")
    parser.add_argument('--released', type=pathlib.Path, required=True, help='the released page')
    parser.add_argument('--assets', type=pathlib.Path, required=True)
    parser.add_argument('--vectors', type=pathlib.Path, required=True)
    parser.add_argument('--puppeteer', type=pathlib.Path, default=pathlib.Path('node-firefox'))
    args = parser.parse_args()
    global ARGUMENTS, START
    ARGUMENTS = args
    START = browser_of(args.engine, args.puppeteer.resolve())
    offline(sys.argv)
    suite = unittest.TestLoader().loadTestsFromTestCase(PageTest)
    suite.addTest(PageTestAtTwiceThePixelRatio('test_pictures_are_the_windows_own'))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
