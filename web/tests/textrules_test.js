// SPDX-License-Identifier: MIT
// The page's text rules (textrules.js) under node: what the text box shows for a text, what it reads
// back, before and after edits, and what a paste into the password box keeps.
//   node textrules_test.js <textrules.js>
'use strict';

const assert = require('node:assert');
const { test } = require('node:test');
const { written, read, firstLine } = require(process.argv[2]);

// [name, text written, what the box shows]
const shownRows = [
    ['CR LF shows as a line break', 'a\r\nb', 'a\nb'],
    ['a lone CR shows as a left arrow', 'a\rb', 'a\u2190b'],
    ['a lone LF shows as a down arrow', 'a\nb', 'a\u2193b'],
    ['U+2028 shows as a down arrow turning left', 'a\u2028b', 'a\u21B5b'],
    ['U+2029 shows as the pilcrow', 'a\u2029b', 'a\u00B6b'],
    ['LF CR is a lone LF and a lone CR', '\n\r', '\u2193\u2190'],
    ['CR CR LF is a lone CR and a line break', '\r\r\n', '\u2190\n'],
    ['NUL, lone surrogates and tabs show as they are', '\u0000\uD800\t\uDFFF', '\u0000\uD800\t\uDFFF'],
];
for (const [name, text, shown] of shownRows) {
    test(`${name}, and reads back unedited`, () => {
        const record = written(text);
        assert.strictEqual(record.shown, shown);
        assert.strictEqual(read(record.shown, record), text);
    });
}

// [name, text written, the box's content after an edit, what it reads]
const editRows = [
    ['a character typed at the end', 'a\rb', 'a\u2190bc', 'a\rbc'],
    ['a character typed at the start', '\na', 'x\u2193a', 'x\na'],
    ['a line break typed between stand-ins', '\r\r', '\u2190\n\u2190', '\r\r\n\r'],
    ['a stand-in deleted', 'a\rb\nc', 'a\u2190bc', 'a\rbc'],
    ['the text after a line break edited', 'one\r\ntwo', 'one\ntwo!', 'one\r\ntwo!'],
    ['a stand-in character typed stays that character', 'a', 'a\u2190', 'a\u2190'],
    ['everything replaced', 'a\rb', 'x\ny', 'x\r\ny'],
    ['pasted U+2028 and U+2029 are line breaks', '', 'a\u2028b\u2029c', 'a\r\nb\r\nc'],
];
for (const [name, text, value, expected] of editRows) {
    test(`after an edit: ${name}`, () => {
        assert.strictEqual(read(value, written(text)), expected);
    });
}

test('a box never written reads its line breaks as CR LF', () => {
    assert.strictEqual(read('one\ntwo\n', null), 'one\r\ntwo\r\n');
});

// [text pasted, what the password box keeps]
const pasteRows = [['secret\r\nnext', 'secret'], ['secret\nnext', 'secret'], ['secret\rnext', 'secret'],
                   ['secret', 'secret'], ['\nsecret', ''], ['a b\tc', 'a b\tc']];
for (const [pasted, kept] of pasteRows) {
    test(`a paste of ${JSON.stringify(pasted)} keeps ${JSON.stringify(kept)}`, () => {
        assert.strictEqual(firstLine(pasted), kept);
    });
}
