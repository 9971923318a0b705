// SPDX-License-Identifier: MIT
// Keeping a one-line text box to one line: what is pasted or dropped into it keeps its first line only.
#pragma once

#include <QValidator>

namespace zentrax {

// A validator for a QLineEdit that cuts each inserted text at its first CR or LF, as the one-line text
// boxes of Windows do with a paste: a password copied together with its line break then gives the
// same key as the same password typed. Typing is unchanged (a key never inserts CR or LF), and so is a
// text without line breaks. Never rejects an input.
class FirstLineValidator final : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    // input holds no CR or LF outside the text just inserted, which ends at pos. Keeps what stands
    // before the first line break and after the inserted text, and puts pos where the cut was.
    State validate(QString& input, int& pos) const override;
};

} // namespace zentrax
