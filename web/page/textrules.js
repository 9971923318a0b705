// SPDX-License-Identifier: MIT
// How the page's text boxes hold the codec's texts, which are sequences of UTF-16 code units.
//
// A browser's text box keeps its lines apart with LF alone: it turns CR LF and a lone CR into LF as
// they are typed, pasted or set, and gives LF back. So the text box's content is written and read here:
//   - A line break the user sees is CR LF in the text: each LF of the box, and each U+2028 or U+2029 a
//     user typed or pasted, reads as CR LF, and each CR LF written shows as a line break.
//   - Any other CR or LF, and U+2028 and U+2029, in a written text shows as a stand-in character
//     (shownAs) that does not break the line, and reads back as the code unit it stands for.
//   - Every other code unit, NULs and surrogates (paired or not) included, shows and reads as it stands.
// A box remembers what was last written into it (a Written record). Reading gives that text back
// exactly while the box is unedited; after an edit, the unedited text before and after the edited part
// still reads as written, stand-ins included, and the edited part reads by the rules for typed text,
// so a stand-in character the user typed stays that character.
'use strict';

// The stand-in shown for code unit c outside a CR LF pair: a left arrow for CR, a down arrow for LF, a
// down arrow turning left for U+2028, the pilcrow for U+2029.
const StandIns = new Map([['\r', '\u2190'], ['\n', '\u2193'], ['\u2028', '\u21B5'], ['\u2029', '\u00B6']]);

// What the box shows for text, and the record of it.
function written(text) {
    const shown = text.replace(/\r\n|[\r\n\u2028\u2029]/g, (c) => (c === '\r\n' ? '\n' : StandIns.get(c)));
    return { shown, text };
}

// Typed or pasted text: every line break the box holds is CR LF.
function typed(value) {
    return value.replace(/[\n\u2028\u2029]/g, '\r\n');
}

// The length of the text behind the first count characters shown for it (a CR LF pair shows as one).
function textBefore(text, count) {
    let at = 0;
    for (let k = 0; k < count; ++k) {
        at += text.startsWith('\r\n', at) ? 2 : 1;
    }
    return at;
}

// The start of the text behind the last count characters shown for it.
function textAfter(text, count) {
    let at = text.length;
    for (let k = 0; k < count; ++k) {
        at -= at >= 2 && text[at - 1] === '\n' && text[at - 2] === '\r' ? 2 : 1;
    }
    return at;
}

// The text of a box whose content is value and into which record (or null) was last written.
function read(value, record) {
    if (record === null) {
        return typed(value);
    }
    if (value === record.shown) {
        return record.text;
    }
    const shown = record.shown;
    const longest = Math.min(value.length, shown.length);
    let prefix = 0;
    while (prefix < longest && value[prefix] === shown[prefix]) {
        ++prefix;
    }
    let suffix = 0;
    while (suffix < longest - prefix && value[value.length - 1 - suffix] === shown[shown.length - 1 - suffix]) {
        ++suffix;
    }
    return record.text.slice(0, textBefore(record.text, prefix)) + typed(value.slice(prefix, value.length - suffix)) +
           record.text.slice(textAfter(record.text, suffix));
}

// What a paste or a drop into the one-line password box keeps: the text before its first line break,
// so a password copied together with its line break gives the same key as the password typed.
function firstLine(text) {
    const end = text.search(/[\r\n]/);
    return end < 0 ? text : text.slice(0, end);
}

if (typeof module !== 'undefined') {
    module.exports = { written, read, firstLine };
}
