// SPDX-License-Identifier: MIT
// The window in the page: its controls' handlers, the presses (presses.js) with what they show, the password
// box over its mask's edit model, and the credits banner's three timers. Runs after textrules.js,
// passwordmask.js, presses.js and timers.js, in one script.
'use strict';

(function () {
    const WindowWidth = 633;
    const WindowHeight = 257;

    const $ = (id) => document.getElementById(id);
    const frmMain = $('frmMain');
    const txtPlain = $('txtPlain');
    const txtPassword = $('txtPassword');
    const chkHide = $('chkHide');
    const cmdEncrypt = $('cmdEncrypt');
    const cmdDecrypt = $('cmdDecrypt');
    const Command1 = $('Command1');
    const Command2 = $('Command2');
    const Image3 = $('Image3');
    const msgBox = $('msgBox');
    const tabOrder = [txtPlain, txtPassword, chkHide, cmdEncrypt, cmdDecrypt, Command1, Command2];

    // The window's place: centred in the view, on whole pixels so the pictures stay sharp, and scaled
    // down to fit whole where the view is smaller than the window (a phone's).
    function place() {
        const scale = Math.min(1, window.innerWidth / WindowWidth, window.innerHeight / WindowHeight);
        const left = Math.max(0, Math.floor((window.innerWidth - WindowWidth * scale) / 2));
        const top = Math.max(0, Math.floor((window.innerHeight - WindowHeight * scale) / 2));
        frmMain.style.left = `${left}px`;
        frmMain.style.top = `${top}px`;
        frmMain.style.transform = scale < 1 ? `scale(${scale})` : '';
    }

    // The pictures at the device's pixel ratio: each has a copy drawn at twice the resolution, for
    // screens with two or more device pixels to the pixel, chosen again when the ratio changes (a
    // window moved to another screen, a zoom). Chosen here rather than by srcset, with which a browser
    // may keep showing a copy it already holds.
    function showPictures() {
        const doubled = window.devicePixelRatio > 1;
        for (const picture of document.querySelectorAll('img[data-src2x]')) {
            if (picture.dataset.src1x === undefined) {
                picture.dataset.src1x = picture.src;
            }
            const wanted = doubled ? picture.dataset.src2x : picture.dataset.src1x;
            if (picture.src !== wanted) {
                picture.src = wanted;
            }
        }
        matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', showPictures,
                                                                                    { once: true });
    }

    // The text box: what was last written into it, so that its stand-ins read back (textrules.js).
    let lastWritten = null;
    function plainText() {
        return read(txtPlain.value, lastWritten);
    }
    function setPlainText(text) {
        lastWritten = written(text);
        txtPlain.value = lastWritten.shown;
        txtPlain.setSelectionRange(0, 0);
        txtPlain.scrollTop = 0;
    }

    // The password box. Shown in clear, the box holds the password. Masked, it shows the asterisks and
    // the password lives here, every edit applied to it by the mask's edit model (passwordmask.js).
    let password = '';
    let masked = false;
    let before = null; // the selection and length as an edit began
    function passwordText() {
        return masked ? password : txtPassword.value;
    }
    function showMasked(edit) {
        password = edit.password;
        txtPassword.value = maskOf(password);
        txtPassword.setSelectionRange(edit.caret, edit.caret);
    }
    // Inserts what fits of pasted in place of the selection, whether the box is masked or not (only the
    // first 16 units ever reach the key).
    function insertIntoPassword(pasted) {
        const start = txtPassword.selectionStart;
        const end = txtPassword.selectionEnd;
        const text = fitting(pasted, txtPassword.value.length, start, end, txtPassword.maxLength);
        if (masked) {
            showMasked(replaceUnits(password, start, end, text));
        } else {
            txtPassword.setRangeText(text, start, end, 'end');
        }
    }
    txtPassword.addEventListener('beforeinput', (event) => {
        if (masked && event.inputType.startsWith('history')) {
            event.preventDefault(); // the box's undo list holds asterisks, not the password
            return;
        }
        before = { start: txtPassword.selectionStart, end: txtPassword.selectionEnd, length: txtPassword.value.length };
    });
    txtPassword.addEventListener('input', (event) => {
        if (!masked || before === null || event.isComposing) {
            return;
        }
        const deleting = event.inputType.startsWith('delete');
        showMasked(afterEdit(password, before, txtPassword.value, txtPassword.selectionStart, deleting));
        before = null;
    });
    txtPassword.addEventListener('compositionend', (event) => {
        if (masked && before !== null) {
            showMasked(replaceUnits(password, before.start, before.end, event.data));
            before = null;
        }
    });
    // A paste or a drop keeps its first line; the browser would join the lines instead.
    txtPassword.addEventListener('paste', (event) => {
        event.preventDefault();
        insertIntoPassword(firstLine(event.clipboardData.getData('text/plain')));
    });
    txtPassword.addEventListener('drop', (event) => {
        event.preventDefault();
        txtPassword.focus();
        insertIntoPassword(firstLine(event.dataTransfer.getData('text/plain')));
    });
    // Masked, nothing of the password leaves the box: a copy gives nothing, a cut only deletes.
    txtPassword.addEventListener('copy', (event) => {
        if (masked) {
            event.preventDefault();
        }
    });
    txtPassword.addEventListener('cut', (event) => {
        if (masked) {
            event.preventDefault();
            insertIntoPassword('');
        }
    });
    txtPassword.addEventListener('dragstart', (event) => {
        if (masked) {
            event.preventDefault();
        }
    });

    // The mask check box: unchecked at start; Space and a click toggle it.
    function chkHideClick() {
        const checked = chkHide.getAttribute('aria-checked') !== 'true';
        const start = txtPassword.selectionStart;
        const end = txtPassword.selectionEnd;
        const text = passwordText();
        chkHide.setAttribute('aria-checked', checked ? 'true' : 'false');
        masked = checked;
        password = checked ? text : '';
        txtPassword.value = checked ? maskOf(text) : text;
        txtPassword.setSelectionRange(start, end);
    }
    chkHide.addEventListener('click', () => {
        chkHide.focus();
        chkHideClick();
    });
    chkHide.addEventListener('keydown', (event) => {
        if (event.key === ' ') {
            event.preventDefault();
        }
    });
    chkHide.addEventListener('keyup', (event) => {
        if (event.key === ' ') {
            chkHideClick();
        }
    });

    // Presses: the cipher work in the worker (presses.js); meanwhile the text boxes take no edits.
    const presses = Presses($('zentraxWorker').textContent, (on) => {
        document.body.classList.toggle('busy', on);
        frmMain.setAttribute('aria-busy', on ? 'true' : 'false');
        txtPlain.readOnly = on;
        txtPassword.readOnly = on;
    });
    function press(op, button) {
        const text = plainText();
        const key = passwordText();
        if (key === '' || text === '') {
            return;
        }
        presses.run(op, text, key, (answer) => {
            if (answer.outcome === 'text') {
                setPlainText(answer.text);
            }
            if (answer.outcome === 'invalidPassword') {
                showInvalidPassword(button);
            }
        });
    }

    // The invalid-password box, modal: the page takes no input until OK (or Esc) closes it; the button
    // pressed has the focus again after it.
    let focusAfterBox = null;
    function showInvalidPassword(button) {
        focusAfterBox = button;
        msgBox.showModal();
        $('msgBoxOK').focus();
    }
    $('msgBoxOK').addEventListener('click', () => msgBox.close());
    msgBox.addEventListener('close', () => {
        if (focusAfterBox !== null) {
            focusAfterBox.focus();
        }
    });

    // The credits banner. The four handlers are the whole sequence: each sets fixed values and reads
    // nothing; its state is the three timers' enabled states and Image3's shown state. One press: Timer1
    // ticks 0.5 s later, shows the banner and starts Timer2; Timer2 ticks 3.5 s after that, hides it,
    // stops Timer1 and starts Timer3; 3.5 s later Timer3 stops Timer2 and itself.
    const Timer1 = new IntervalTimer(500, () => Timer1Timer());
    const Timer2 = new IntervalTimer(3500, () => Timer2Timer());
    const Timer3 = new IntervalTimer(3500, () => Timer3Timer());
    function Command2Click() {
        Timer1.setEnabled(true);
    }
    function Timer1Timer() {
        Image3.hidden = false;
        Timer2.setEnabled(true);
    }
    function Timer2Timer() {
        Image3.hidden = true;
        Timer1.setEnabled(false);
        Timer3.setEnabled(true);
    }
    function Timer3Timer() {
        Timer2.setEnabled(false);
        Timer3.setEnabled(false);
    }

    // Exit. Both boxes are emptied, the banner and the worker stopped, and the page is left blank. A
    // browser lets a page close its window only where a script opened it (the page has an opener), or
    // where the window has shown this page alone (one history entry); elsewhere it refuses, with a
    // warning in the console, so Exit asks only there.
    function Command1Click() {
        txtPlain.value = '';
        lastWritten = null;
        txtPassword.value = '';
        password = '';
        for (const timer of [Timer1, Timer2, Timer3]) {
            timer.setEnabled(false);
        }
        presses.stop();
        frmMain.remove();
        if (window.opener !== null || history.length === 1) {
            window.close();
        }
    }

    const handlers = new Map([
        [cmdEncrypt, () => press('encrypt', cmdEncrypt)],
        [cmdDecrypt, () => press('decrypt', cmdDecrypt)],
        [Command1, Command1Click],
        [Command2, Command2Click],
    ]);
    for (const [button, handler] of handlers) {
        button.addEventListener('click', (event) => {
            if (presses.takes(event.timeStamp)) {
                handler();
            }
        });
        // A browser presses a focused button on Enter; the window's buttons take Space alone.
        button.addEventListener('keydown', (event) => {
            if (event.key === 'Enter') {
                event.preventDefault();
            }
        });
    }

    // Tab walks the controls in their order and round again, rather than out of the window.
    frmMain.addEventListener('keydown', (event) => {
        if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) {
            return;
        }
        const at = tabOrder.indexOf(document.activeElement);
        if (at < 0) {
            return;
        }
        event.preventDefault();
        const step = event.shiftKey ? tabOrder.length - 1 : 1;
        tabOrder[(at + step) % tabOrder.length].focus();
    });

    window.addEventListener('resize', place);
    place();
    showPictures();
    txtPlain.focus();
})();
