// SPDX-License-Identifier: MIT
// Every known answer of the codec's test data through zentrax-core.js and the page's codec script, in
// both directions, and the outcomes that script maps for the page, under node.
//   node codec_vectors.js <zentrax-core.js> <codec.js> <zentrax-outcomes.json> <codec-vectors.txt>
'use strict';

const fs = require('fs');
const assert = require('node:assert');
const { test } = require('node:test');

const [corePath, codecPath, outcomesPath, vectorsPath] = process.argv.slice(2);
const createZentraxCore = require(corePath);
const { zentraxCodec } = require(codecPath);

// The text whose UTF-16LE byte image the digits write, unit by unit, so unpaired surrogates stay.
function textFromImage(digits) {
    let text = '';
    for (let i = 0; i < digits.length; i += 4) {
        text += String.fromCharCode(parseInt(digits.substr(i + 2, 2) + digits.substr(i, 2), 16));
    }
    return text;
}

function vectors() {
    return fs.readFileSync(vectorsPath, 'latin1').split('\n')
        .filter((line) => line.trim() !== '' && !line.startsWith('#'))
        .map((line) => {
            const [text, password, ciphertext, note] = line.split('\t');
            return { text: textFromImage(text), password: textFromImage(password), ciphertext, note };
        });
}

function testsOf(codec) {
    const rows = vectors();
    assert.ok(rows.length > 0, 'the vector file holds no rows');
    const hello = rows[0];
    for (const row of rows) {
        test(`encrypts: ${row.note}`, () => {
            assert.deepStrictEqual(codec.encrypt(row.text, row.password), { outcome: 'text', text: row.ciphertext });
        });
        test(`decrypts: ${row.note}`, () => {
            assert.deepStrictEqual(codec.decrypt(row.ciphertext, row.password), { outcome: 'text', text: row.text });
        });
    }
    // The outcomes the page shows differently, one row a class: [name, text, password, outcome].
    const outcomes = [
        ['a wrong password asks for the box', hello.ciphertext, 'wrong', 'invalidPassword'],
        ['62 digits ask for the box', hello.ciphertext.slice(0, 62), hello.password, 'invalidPassword'],
        ['an odd count of digits shows nothing', hello.ciphertext.slice(1), hello.password, 'nothing'],
        ['a letter beyond F shows nothing', 'G' + hello.ciphertext.slice(1), hello.password, 'nothing'],
        ['white space between the digits shows nothing', hello.ciphertext.replace(/^(.{32})/, '$1 '), hello.password,
         'nothing'],
        ['an empty password shows nothing', hello.ciphertext, '', 'nothing'],
        ['an empty text shows nothing', '', hello.password, 'nothing'],
    ];
    for (const [name, text, password, outcome] of outcomes) {
        test(name, () => {
            assert.deepStrictEqual(codec.decrypt(text, password), { outcome, text: '' });
        });
    }
    test('white space around the digits is ignored', () => {
        assert.deepStrictEqual(codec.decrypt(` \r\n${hello.ciphertext}\n\t`, hello.password),
                               { outcome: 'text', text: hello.text });
    });
    // Ciphertext text that is not ASCII goes through the code units instead of the bytes: the same rules.
    test('Unicode white space around the digits is ignored too', () => {
        assert.deepStrictEqual(codec.decrypt(`\u3000\u00A0${hello.ciphertext}\u2028\uFEFF`, hello.password),
                               { outcome: 'text', text: hello.text });
    });
    test('a character beyond ASCII among the digits shows nothing', () => {
        assert.deepStrictEqual(codec.decrypt(`${hello.ciphertext.slice(0, 63)}\u0661`, hello.password),
                               { outcome: 'nothing', text: '' });
    });
    test('lower-case digits read like capitals', () => {
        assert.deepStrictEqual(codec.decrypt(hello.ciphertext.toLowerCase(), hello.password),
                               { outcome: 'text', text: hello.text });
    });
    test('every code unit passes as it is: NUL, lone surrogates, U+FFFF', () => {
        const text = 'a\u0000b\uD800c\uDFFF\uFFFF\r\n';
        const password = '\uDC00\u0000p';
        const encrypted = codec.encrypt(text, password);
        assert.strictEqual(encrypted.outcome, 'text');
        assert.deepStrictEqual(codec.decrypt(encrypted.text, password), { outcome: 'text', text });
    });
}

testsOf(zentraxCodec(createZentraxCore(), JSON.parse(fs.readFileSync(outcomesPath, 'utf8'))));
