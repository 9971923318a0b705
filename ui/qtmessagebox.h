// SPDX-License-Identifier: MIT
// The codec's messages as the window shows them: a modal Qt message box.
#pragma once

#include "codec/modaes.h"

class QWidget;

namespace zentrax {

// Shows each message in a modal QMessageBox centred over parent's window, a dialog of that window, with
// the information icon and a single OK button, and returns when the user has closed it; the window is
// then active again, the keyboard focus on the control that had it before.
class QtMessageBox final : public modAES::MessageBox
{
public:
    explicit QtMessageBox(QWidget* parent) noexcept : m_parent(parent) {}

    void information(std::u16string_view prompt, std::u16string_view title) noexcept override;

private:
    QWidget* m_parent;
};

} // namespace zentrax
