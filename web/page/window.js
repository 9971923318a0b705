// SPDX-License-Identifier: MIT
// The window in the page: its controls' handlers, the press that hands the text and the password to the
// worker, the password box's mask, and the credits banner's three timers. Runs after textrules.js and
// timers.js, in one script.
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

    // The password box. Shown in clear, the box holds the password. Masked, it shows one "*" a code
    // unit and the password lives here; every edit is applied to it from the box's selection and the
    // kind of edit, so the caret and the selection keep meaning the same places.
    let password = '';
    let masked = false;
    let before = null; // the selection and length as an edit began
    function passwordText() {
        return masked ? password : txtPassword.value;
    }
    function showMasked(caret) {
        txtPassword.value = '*'.repeat(password.length);
        txtPassword.setSelectionRange(caret, caret);
    }
    // Inserts text in place of the selection, whether the box is masked or not.
    function insertIntoPassword(pasted) {
        const start = txtPassword.selectionStart;
        const end = txtPassword.selectionEnd;
        // The box holds at most its maxlength in code units, as the window's does; what a paste brings
        // beyond that is dropped (only the first 16 units ever reach the key).
        const room = txtPassword.maxLength - (txtPassword.value.length - (end - start));
        const text = pasted.slice(0, Math.max(0, room));
        if (masked) {
            password = password.slice(0, start) + text + password.slice(end);
            showMasked(start + text.length);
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
        const value = txtPassword.value;
        if (event.inputType.startsWith('delete')) {
            // What is left is asterisks; the caret stands where the removed units began.
            const at = txtPassword.selectionStart;
            password = password.slice(0, at) + password.slice(at + (before.length - value.length));
            showMasked(at);
        } else {
            const inserted = value.slice(before.start, value.length - (before.length - before.end));
            password = password.slice(0, before.start) + inserted + password.slice(before.end);
            showMasked(before.start + inserted.length);
        }
        before = null;
    });
    txtPassword.addEventListener('compositionend', (event) => {
        if (masked && before !== null) {
            password = password.slice(0, before.start) + event.data + password.slice(before.end);
            showMasked(before.start + event.data.length);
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
        txtPassword.value = checked ? '*'.repeat(text.length) : text;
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

    // Presses. The cipher work runs in the worker; meanwhile the page shows that it is busy, the text
    // boxes take no edits, and presses of the four buttons are dropped, as the window drops clicks
    // made while it works.
    const core = $('zentraxCore').textContent;
    const workerScript = $('zentraxWorker').textContent;
    let worker = null;
    let busy = false;
    // When the last press ended, its result in the box: a click made before then (waiting while the page
    // put a large result into the box) is as stale as one made while the worker ran.
    let pressEnded = 0;
    let pending = null;
    function startWorker() {
        const source = `${core}\n${workerScript}`;
        const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
        worker = new Worker(url);
        URL.revokeObjectURL(url);
        worker.onmessage = (event) => {
            const done = pending;
            pending = null;
            done(event.data);
        };
        // A worker the browser ended (out of memory on a huge text) ends its press with nothing, as the
        // window does when memory runs out; the next press gets a new worker.
        worker.onerror = (event) => {
            event.preventDefault();
            worker.terminate();
            startWorker();
            const done = pending;
            pending = null;
            if (done !== null) {
                done({ outcome: 'nothing', text: '' });
            }
        };
    }
    function setBusy(on) {
        busy = on;
        document.body.classList.toggle('busy', on);
        frmMain.setAttribute('aria-busy', on ? 'true' : 'false');
        txtPlain.readOnly = on;
        txtPassword.readOnly = on;
    }
    function press(op, button) {
        const text = plainText();
        const key = passwordText();
        if (key === '' || text === '') {
            return;
        }
        setBusy(true);
        pending = (answer) => {
            setBusy(false);
            if (answer.outcome === 'text') {
                setPlainText(answer.text);
            }
            pressEnded = performance.now();
            if (answer.outcome === 'invalidPassword') {
                showInvalidPassword(button);
            }
        };
        worker.postMessage({ op, text, password: key });
    }

    // The invalid-password box, modal: the page takes no input until OK (or Esc) closes it; the button
    // pressed has the focus again after it.
    $('msgBoxPrompt').textContent = '[AES] Invalid password.';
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

    // Exit. A page cannot close a tab the user opened, so Exit ends what it can: both boxes are
    // emptied, the banner and the worker stopped, and the page is left blank.
    function Command1Click() {
        txtPlain.value = '';
        lastWritten = null;
        txtPassword.value = '';
        password = '';
        for (const timer of [Timer1, Timer2, Timer3]) {
            timer.setEnabled(false);
        }
        worker.terminate();
        frmMain.remove();
        window.close(); // closes the tab only where a script opened it
    }

    const handlers = new Map([
        [cmdEncrypt, () => press('encrypt', cmdEncrypt)],
        [cmdDecrypt, () => press('decrypt', cmdDecrypt)],
        [Command1, Command1Click],
        [Command2, Command2Click],
    ]);
    for (const [button, handler] of handlers) {
        button.addEventListener('click', (event) => {
            if (!busy && event.timeStamp >= pressEnded) {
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
    startWorker();
    txtPlain.focus();
})();
