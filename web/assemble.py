#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Assembles zentrax.html, the browser edition in one file, from the page's sources.

The page holds everything it needs: its style, its script, the worker's script with the engine and codec
(zentrax-core.js, the WebAssembly inside), the window's pictures at 1x and 2x and the icon. Its policy
lets it run exactly its own two pieces of code (by their hashes), compile WebAssembly, start a worker
from a blob: URL, and show data: pictures; no request of any kind leaves it. The output depends on the
sources alone: the same sources give the same bytes, whatever the folder, the time or the user.
"""

import argparse
import base64
import hashlib
import pathlib
import re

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--page', type=pathlib.Path, required=True, help="the page's source folder")
    parser.add_argument('--assets', type=pathlib.Path, required=True, help="the window's pictures")
    parser.add_argument('--core', type=pathlib.Path, required=True, help='zentrax-core.js')
    parser.add_argument('--out', type=pathlib.Path, required=True)
    args = parser.parse_args()

    read = lambda path: path.read_text(encoding='utf-8')
    style = read(args.page / 'window.css')
    script = '\n'.join(read(args.page / name) for name in PAGE_SCRIPTS)
    core = read(args.core) + '\n' + read(args.page / 'codec.js')
    worker = read(args.page / 'worker.js')
    policy = '; '.join([
        "default-src 'none'",
        f"script-src {source_hash(script)} 'wasm-unsafe-eval'",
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
        'CORE': embeddable(core, 'zentrax-core.js'),
        'WORKER': embeddable(worker, 'worker.js'),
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


if __name__ == '__main__':
    main()
