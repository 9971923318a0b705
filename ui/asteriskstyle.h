// SPDX-License-Identifier: MIT
// The look of the password box's mask: one "*" per character, shown at once.
#pragma once

#include <QProxyStyle>

namespace zentrax {

// The application's style, except that a masked line edit draws each character as '*' (most styles
// draw a bullet) and never shows the last character typed in clear.
class AsteriskStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace zentrax
