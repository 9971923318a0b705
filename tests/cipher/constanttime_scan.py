#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Scans compiled code for the instructions by which a secret held in vector registers could reach a
branch or an address: on x86-64 (objdump) a move from a vector register to a general register or the
flags (pmovmskb and its kin, movd/movq to a general register, pextr*, extractps, ptest, comiss,
the string compares, conversions to an integer register); on arm64 (objdump for aarch64) the same kinds
(umov, smov and their mov form, fmov to a general register, the floating-point compares, conversions to
an integer register); in WebAssembly (binaryen's wasm-dis) a lane
extract, a bitmask, an any_true/all_true test or a scalar load. Every function of the object is read, and
each function named with --function must be among them, so a renamed or inlined-away function fails the
scan instead of passing it unread.

  constanttime_scan.py --objdump objdump --objects 'a.o;b.o' --pick NAME --function 'f<true, 2ul>(' ...
  constanttime_scan.py --wasm-dis wasm-dis --wasm core.js --only REGEX --function NAME ...

Exit status 0 when every named function is there and no function holds a forbidden instruction; 1 and a
line for each finding otherwise."""

import argparse
import base64
import pathlib
import re
import subprocess
import sys
import tempfile

# AT&T syntax, as objdump prints it. A store of a vector register to memory (movd %xmm0,(%rdi)) is allowed:
# only a general register or the flags as the destination make the data something a branch or an address
# can use.
X86_FORBIDDEN = [
    (re.compile(r"^v?p?movmsk"), "mask of the top bits to a general register"),
    (re.compile(r"^v?pextr[bwdq]"), "lane extract to a general register"),
    (re.compile(r"^v?extractps"), "lane extract"),
    (re.compile(r"^v?ptest|^vtestp[sd]"), "vector test setting the flags"),
    (re.compile(r"^v?u?comis[sd]"), "scalar compare setting the flags"),
    (re.compile(r"^v?pcmp[ei]str[im]"), "string compare setting the flags"),
    (re.compile(r"^v?cvtt?s[sd]2si"), "conversion to a general register"),
    (re.compile(r"^kmov|^kortest|^ktest"), "mask register to a general register or the flags"),
]
VECTOR_TO_GENERAL = re.compile(r"^v?mov[dq]\s+%[xyz]mm\d+,%[a-z0-9]+$")

# objdump's aarch64 syntax: the destination first. A store of a vector register (str q0, [x1]) is allowed.
GENERAL = r"[wx](\d+|zr)"
AARCH64_FORBIDDEN = [
    (re.compile(r"^[us]mov\s"), "lane extract to a general register"),
    (re.compile(rf"^mov\s+{GENERAL}, v\d+\."), "lane extract to a general register"),
    (re.compile(rf"^fmov\s+{GENERAL}, "), "vector register to a general register"),
    (re.compile(r"^fc(cmp|cmpe|mp|mpe)\s"), "scalar compare setting the flags"),
    (re.compile(rf"^fcvt[amnpz][su]\s+{GENERAL}, "), "conversion to a general register"),
]

# binaryen's text: every instruction that turns vector lanes into a scalar, and every scalar load (the
# vector paths load only whole vectors, from addresses made of the call's pointers).
WASM_FORBIDDEN = [
    (re.compile(r"\bi(8x16|16x8|32x4|64x2)\.extract_lane|\bf(32x4|64x2)\.extract_lane"), "lane extract"),
    (re.compile(r"\b[if]\d+x\d+\.bitmask"), "bitmask"),
    (re.compile(r"\bv128\.any_true|\b[if]\d+x\d+\.all_true"), "lane test"),
    (re.compile(r"\((i32|i64|f32|f64)\.load(8|16|32)?(_[su])?\b"), "scalar load"),
]


def objdump_functions(objdump, path):
    """The instructions of each function in the object, by demangled name, and whether it is aarch64 code."""
    text = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", path], check=True, capture_output=True,
                          text=True).stdout
    aarch64 = re.search(r"file format elf64-(little|big)aarch64", text) is not None
    functions = {}
    current = None
    for line in text.splitlines():
        header = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if header:
            current = functions.setdefault(header.group(1), [])
            continue
        instruction = re.match(r"^\s+[0-9a-f]+:\s+(.*?)\s*(#.*)?$", line)
        if instruction and current is not None and instruction.group(1):
            current.append(re.sub(r"\s*//.*$", "", instruction.group(1)))
    return functions, aarch64


def aarch64_findings(instruction):
    operands = re.sub(r"\s+", " ", instruction)
    for pattern, what in AARCH64_FORBIDDEN:
        if pattern.search(operands):
            yield what


def x86_findings(instruction):
    mnemonic = instruction.split()[0]
    for pattern, what in X86_FORBIDDEN:
        if pattern.search(mnemonic):
            yield what
    operands = re.sub(r"\s+", " ", instruction)
    if VECTOR_TO_GENERAL.match(operands) and not re.search(r",%[xyz]mm\d+$", operands):
        yield "vector register to a general register"


def wasm_module(path, wasm_as, folder):
    """The module file: path itself, the module a script holds as a base64 data URL (the toolchain's
    single-file output), or binaryen's text assembled with its names."""
    if path.endswith('.js'):
        script = pathlib.Path(path).read_text(encoding='utf-8')
        modules = re.findall(r'data:application/octet-stream;base64,([A-Za-z0-9+/=]+)', script)
        if not modules:
            raise SystemExit(f'{path} holds no module')
        module = pathlib.Path(folder) / 'module.wasm'
        module.write_bytes(base64.b64decode(max(modules, key=len)))
        return str(module)
    if path.endswith('.wat'):
        module = pathlib.Path(folder) / 'module.wasm'
        subprocess.run([wasm_as, '-g', '--enable-simd', path, '-o', str(module)], check=True)
        return str(module)
    return path


def wasm_functions(wasm_dis, path):
    """The body of each function of the module, by its name in the name section (binaryen writes the
    characters outside its name syntax as \\ and two hexadecimal digits)."""
    text = subprocess.run([wasm_dis, path], check=True, capture_output=True, text=True).stdout
    functions = {}
    current = None
    for line in text.splitlines():
        header = re.match(r"^ \(func \$(\S+)", line)
        if header:
            name = re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), header.group(1))
            current = functions.setdefault(name, [])
            continue
        if current is not None and line.startswith("  "):
            current.append(line.strip())
        elif not line.startswith("  "):
            current = None
    return functions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump")
    parser.add_argument("--objects", help="';'-separated object files; those whose path holds --pick are read")
    parser.add_argument("--pick", default="")
    parser.add_argument("--wasm-dis")
    parser.add_argument("--wasm-as")
    parser.add_argument("--wasm", help="a module, a script holding one, or a module in binaryen's text")
    parser.add_argument("--only", default="", help="read only the functions whose name this expression finds")
    parser.add_argument("--function", action="append", default=[], help="a name that must be among them")
    args = parser.parse_args()

    if args.wasm:
        with tempfile.TemporaryDirectory() as folder:
            functions = wasm_functions(args.wasm_dis, wasm_module(args.wasm, args.wasm_as, folder))
        findings = lambda body: (what for line in body for pattern, what in WASM_FORBIDDEN if pattern.search(line))
        shown = lambda body, what: next(line for line in body
                                        for pattern, kind in WASM_FORBIDDEN if kind == what and pattern.search(line))
    else:
        objects = [path for path in args.objects.split(";") if args.pick in path]
        if not objects:
            print(f"no object file holds '{args.pick}'")
            return 1
        functions = {}
        reader = x86_findings
        for path in objects:
            read_here, aarch64 = objdump_functions(args.objdump, path)
            functions.update(read_here)
            reader = aarch64_findings if aarch64 else x86_findings
        findings = lambda body: (what for instruction in body for what in reader(instruction))
        shown = lambda body, what: next(i for i in body if what in reader(i))

    failed = False
    read = {name: body for name, body in functions.items() if re.search(args.only, name)}
    for wanted in args.function:
        if not any(wanted in name for name in read):
            print(f"missing: no function named like '{wanted}'")
            failed = True
    for name, body in sorted(read.items()):
        for what in sorted(set(findings(body))):
            print(f"forbidden in {name}: {what}: {shown(body, what)}")
            failed = True
    if not failed:
        print(f"{len(read)} functions read, {sum(len(b) for b in read.values())} instructions, none forbidden")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
