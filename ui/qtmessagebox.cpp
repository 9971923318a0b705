// SPDX-License-Identifier: MIT
#include "qtmessagebox.h"

#include <QMessageBox>
#include <QString>

namespace zentrax {

void QtMessageBox::information(std::u16string_view prompt, std::u16string_view title) noexcept
{
    try {
        QMessageBox box(
            QMessageBox::Information, QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())),
            QString::fromUtf16(prompt.data(), static_cast<qsizetype>(prompt.size())), QMessageBox::Ok, m_parent);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        // Out of memory while building the box: the user is not told, as for any other failure.
    }
}

} // namespace zentrax
