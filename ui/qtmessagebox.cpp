// SPDX-License-Identifier: MIT
#include "ui/qtmessagebox.h"

#include "ui/windowmanager.h"

#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <QStyle>

namespace zentrax {

namespace {

// A message box that opens centred over the window it belongs to. Qt centres a dialog over its parent
// itself, but from the parent's position as Qt believes it, which on X11 may be 0, 0 (shownGeometry).
class CentredMessageBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // gives the box its final size
        if (!event->spontaneous() && parentWidget() != nullptr) {
            const QRect over = shownGeometry(*parentWidget()->window());
            move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), over).topLeft());
        }
    }
};

} // namespace

void QtMessageBox::information(std::u16string_view prompt, std::u16string_view title) noexcept
{
    try {
        QWidget* window = m_parent != nullptr ? m_parent->window() : nullptr;
        const QPointer<QWidget> focus = window != nullptr ? window->focusWidget() : nullptr;
        {
            CentredMessageBox box(
                QMessageBox::Information, QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())),
                QString::fromUtf16(prompt.data(), static_cast<qsizetype>(prompt.size())), QMessageBox::Ok, m_parent);
            box.setWindowModality(Qt::ApplicationModal);
            box.exec();
        }
        if (window != nullptr) {
            activate(*window, focus); // the control the user was on, as before the box
        }
    } catch (...) {
        // Out of memory while building the box: the user is not told, as for any other failure.
    }
}

} // namespace zentrax
