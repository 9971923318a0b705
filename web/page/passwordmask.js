// SPDX-License-Identifier: MIT
// The password box's mask as an edit model, apart from the box. Masked, the box shows one "*" a code
// unit and holds nothing else; the password lives in the model. Every edit the browser makes to the
// asterisks is applied to the password from the box's selection as the edit began (an Edit: start, end
// and the box's length then) and what the box holds after it, so the caret and the selection keep
// meaning the same places in the box and in the password:
//   - an insertion (typing, a paste, an input method's text) puts the units it brought, the box's new
//     units between the selection's start and the unchanged end, in place of the selection;
//   - a deletion removes as many units as the box lost, at the caret the browser left;
//   - a paste, a drop or a cut handled by the page itself replaces the selection by what fits of it:
//     the box holds at most its maxlength in code units, as the window's does.
// Each call gives the new password and the caret after the edit; nothing here touches the page.
'use strict';

// The box's content while masked: one asterisk a code unit.
function maskOf(password) {
    return '*'.repeat(password.length);
}

// password with the units start to end replaced by text, and the caret just after text.
function replaceUnits(password, start, end, text) {
    return { password: password.slice(0, start) + text + password.slice(end), caret: start + text.length };
}

// The first units of pasted that a box of maxLength units, showing length units with start to end
// selected, takes in place of the selection.
function fitting(pasted, length, start, end, maxLength) {
    return pasted.slice(0, Math.max(0, maxLength - (length - (end - start))));
}

// The password after the browser edited the masked box: before is the Edit as it began, value the box's
// content after it, caret its selection's start after it, deleting whether the edit removed units.
function afterEdit(password, before, value, caret, deleting) {
    if (deleting) {
        return replaceUnits(password, caret, caret + (before.length - value.length), '');
    }
    const inserted = value.slice(before.start, value.length - (before.length - before.end));
    return replaceUnits(password, before.start, before.end, inserted);
}

if (typeof module !== 'undefined') {
    module.exports = { maskOf, replaceUnits, fitting, afterEdit };
}
