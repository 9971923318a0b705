#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Assembles zentrax.html, the browser edition in one file, from the page's sources.

The page holds everything it needs: its style, its script, the worker's whole script (the engine and codec
of zentrax-core.js with the WebAssembly inside, codec.js, the outcomes' names and worker.js), the window's
pictures at 1x and 2x and the icon. The outcomes' names and the invalid-password prompt come from their
C++ owners, webcodec.h and modaes.h. Its policy
lets it run exactly its own two pieces of code (by their hashes), compile WebAssembly, start a worker
from a blob: URL, and show data: pictures; no request of any kind leaves it. The output depends on the
sources alone: the same sources give the same bytes, whatever the folder, the time or the user.

With --test-hook, the page is the test build: the given script runs first, before the page's own, and the
policy lets it run too. The released page is built without it.
"""

import argparse
import base64
import hashlib
import html
import json
import pathlib
import re

TOP = pathlib.Path(__file__).resolve().parent.parent
PICTURES = ['about', 'exit', 'decrypt', 'encrypt', 'title', 'name', 'credits']
PAGE_SCRIPTS = ['textrules.js', 'passwordmask.js', 'presses.js', 'timers.js', 'window.js']


def data_url(kind, data):
    return f'data:{kind};base64,' + base64.b64encode(data).decode('ascii')


def source_hash(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode('ascii') + "'"


def embeddable(text, name):
    # The HTML parser ends a script element at the first "</script", whatever its type.
    if re.search(r'</script', text, re.IGNORECASE):
        raise SystemExit(f'assemble.py: {name} holds "</script" and cannot stand inside the page')
    return text


def outcome_names(header):
    """The codec's outcomes as the page's scripts name them, in the order of their values: ZentraxText = 0 in
    webcodec.h's enum ZentraxOutcome is 'text', entry 0."""
    enum = re.search(r'enum ZentraxOutcome\b[^{]*\{(.*?)\};', header, re.S)
    rows = re.findall(r'^\s*Zentrax(\w+)\s*=\s*(\d+)\s*,', enum.group(1) if enum else '', re.M)
    names = {int(value): name[0].lower() + name[1:] for name, value in rows}
    if not names or sorted(names) != list(range(len(names))):
        raise SystemExit('assemble.py: webcodec.h holds no enum ZentraxOutcome of values 0, 1, 2, ...')
    return [names[value] for value in sorted(names)]


def invalid_password_prompt(header):
    """The prompt of the invalid-password box, as modaes.h gives it."""
    prompt = re.search(r'InvalidPasswordPrompt\s*=\s*u"([^"\\]*)"', header)
    if prompt is None:
        raise SystemExit('assemble.py: modaes.h gives no InvalidPasswordPrompt')
    return prompt.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--page', type=pathlib.Path, required=True, help="the page's source folder")
    parser.add_argument('--assets', type=pathlib.Path, required=True, help="the window's pictures")
    parser.add_argument('--core', type=pathlib.Path, required=True, help='zentrax-core.js')
    parser.add_argument('--out', type=pathlib.Path, required=True)
    parser.add_argument('--outcomes-out', type=pathlib.Path,
                        help="the outcomes' names as JSON, for the scripts that run the codec script outside the page")
    parser.add_argument('--test-hook', type=pathlib.Path,
                        help="a script run before the page's own: builds the page's test build")
    args = parser.parse_args()

    read = lambda path: path.read_text(encoding='utf-8')
    outcomes = outcome_names(read(TOP / 'web' / 'webcodec.h'))
    style = read(args.page / 'window.css')
    script = '\n'.join(read(args.page / name) for name in PAGE_SCRIPTS)
    # The whole worker: the engine and codec, the codec's script, the outcomes' names, the worker's own part.
    worker = '\n'.join([read(args.core), read(args.page / 'codec.js'),
                        f'const ZentraxOutcomes = {json.dumps(outcomes)};', read(args.page / 'worker.js')])
    hook = read(args.test_hook) if args.test_hook else None
    scripts = ' '.join(source_hash(text) for text in [hook, script] if text is not None)
    policy = '; '.join([
        "default-src 'none'",
        f"script-src {scripts} 'wasm-unsafe-eval'",
        f"style-src {source_hash(style)}",
        'img-src data:',
        'worker-src blob:',
        "base-uri 'none'",
        "form-action 'none'",
    ])

    fields = {
        'POLICY': policy,
        'STYLE': embeddable(style, 'window.css'),
        'SCRIPT': embeddable(script, 'the page script'),
        'TEST_HOOK': f'<script>{embeddable(hook, "the test hook")}</script>\n' if hook is not None else '',
        'WORKER': embeddable(worker, "the worker's script"),
        'INVALID_PASSWORD_PROMPT': html.escape(invalid_password_prompt(read(TOP / 'codec' / 'modaes.h'))),
        'ICON_16': data_url('image/png', (args.assets / 'zentrax-16.png').read_bytes()),
        'ICON_32': data_url('image/png', (args.assets / 'zentrax-32.png').read_bytes()),
        'INFORMATION_ICON': data_url('image/svg+xml', (args.page / 'information.svg').read_bytes()),
    }
    for name in PICTURES:
        fields[f'PICTURE_{name}'] = data_url('image/jpeg', (args.assets / f'{name}.jpg').read_bytes())
        fields[f'PICTURE_{name}2x'] = data_url('image/jpeg', (args.assets / f'{name}@2x.jpg').read_bytes())

    def fill(match):
        if match.group(1) not in fields:
            raise SystemExit(f'assemble.py: the page names an unknown field @{match.group(1)}@')
        return fields[match.group(1)]

    # One pass over the template, so nothing filled in is read as a field itself.
    page = re.sub(r'@([A-Za-z0-9_]+)@', fill, read(args.page / 'zentrax.html.in'))
    args.out.write_bytes(page.encode('utf-8'))
    if args.outcomes_out:
        args.outcomes_out.write_text(json.dumps(outcomes) + '\n', encoding='utf-8')


if __name__ == '__main__':
    main()
