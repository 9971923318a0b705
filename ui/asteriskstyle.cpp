// SPDX-License-Identifier: MIT
#include "ui/asteriskstyle.h"

namespace zentrax {

int AsteriskStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        return '*';
    case SH_LineEdit_PasswordMaskDelay:
        return 0; // milliseconds the last typed character stays readable
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace zentrax
