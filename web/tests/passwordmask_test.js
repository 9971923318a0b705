// SPDX-License-Identifier: MIT
// The password box's mask (passwordmask.js) under node's test runner: every kind of edit a browser makes
// to the asterisks, applied to the password, with the caret after it.
//   node passwordmask_test.js <passwordmask.js>
'use strict';

const assert = require('node:assert');
const { test } = require('node:test');
const { maskOf, replaceUnits, fitting, afterEdit } = require(process.argv[2]);

// What the browser leaves in the box: the asterisks with the edit's units in their place.
const box = (password, start, end, typed) => maskOf(password.slice(0, start)) + typed + maskOf(password.slice(end));

test('the mask is one asterisk a code unit, a surrogate pair two', () => {
    assert.strictEqual(maskOf(''), '');
    assert.strictEqual(maskOf('p\u00E4ss\uD83D\uDD11'), '******');
});

// [name, password, selection start, end, what the browser inserted, the password after, the caret after]
const insertions = [
    ['a character typed at the end', 'secret', 6, 6, '!', 'secret!', 7],
    ['a character typed at the start', 'secret', 0, 0, '>', '>secret', 1],
    ['a character typed in the middle', 'secret', 3, 3, '-', 'sec-ret', 4],
    ['a selection typed over', 'secret', 1, 5, 'X', 'sXt', 2],
    ['everything typed over', 'secret', 0, 6, 'new', 'new', 3],
    ['an input method text', 'pw', 2, 2, '\u5BC6\u7801', 'pw\u5BC6\u7801', 4],
    ['a surrogate pair typed', 'pw', 1, 1, '\uD83D\uDD11', 'p\uD83D\uDD11w', 3],
    ['a first character', '', 0, 0, 'a', 'a', 1],
];
for (const [name, password, start, end, typed, expected, caret] of insertions) {
    test(`an insertion: ${name}`, () => {
        const edit = afterEdit(password, { start, end, length: password.length }, box(password, start, end, typed),
                               start + typed.length, false);
        assert.deepStrictEqual(edit, { password: expected, caret });
    });
}

// [name, password, selection start, end, units the box lost, the caret the browser left, the password after]
const deletions = [
    ['Backspace at the end', 'secret', 6, 6, 1, 5, 'secre'],
    ['Backspace in the middle', 'secret', 3, 3, 1, 2, 'seret'],
    ['Delete before the first unit', 'secret', 0, 0, 1, 0, 'ecret'],
    ['a selection deleted', 'secret', 1, 4, 3, 1, 'set'],
    ['a word deleted backwards', 'pass word', 9, 9, 4, 5, 'pass '],
    ['Backspace over a surrogate pair', 'p\uD83D\uDD11', 3, 3, 2, 1, 'p'],
];
for (const [name, password, start, end, lost, caret, expected] of deletions) {
    test(`a deletion: ${name}`, () => {
        const edit = afterEdit(password, { start, end, length: password.length }, maskOf(password).slice(lost), caret,
                               true);
        assert.deepStrictEqual(edit, { password: expected, caret });
    });
}

test('a replacement of the selection, as a paste, a drop, a cut or an input method gives it', () => {
    assert.deepStrictEqual(replaceUnits('secret', 2, 4, 'XYZ'), { password: 'seXYZet', caret: 5 });
    assert.deepStrictEqual(replaceUnits('secret', 2, 4, ''), { password: 'seet', caret: 2 }, 'a cut');
    assert.deepStrictEqual(replaceUnits('', 0, 0, 'pw'), { password: 'pw', caret: 2 });
});

// [name, pasted, box length, selection start, end, maxlength, what the box takes]
const pastes = [
    ['a paste that fits', 'abc', 3, 3, 3, 10, 'abc'],
    ['a paste cut at the limit', 'abcdef', 6, 6, 6, 8, 'ab'],
    ['a selection makes room', 'abcdef', 8, 2, 6, 8, 'abcd'],
    ['a full box takes nothing', 'abc', 8, 8, 8, 8, ''],
    ['a box past its limit takes nothing', 'abc', 9, 9, 9, 8, ''],
];
for (const [name, pasted, length, start, end, maxLength, kept] of pastes) {
    test(`a paste into the box: ${name}`, () => {
        assert.strictEqual(fitting(pasted, length, start, end, maxLength), kept);
    });
}
