// SPDX-License-Identifier: MIT
#include "ui/picturebutton.h"

#include <QPainter>
#include <QStyle>

namespace zentrax {

namespace {

const QColor Background(0, 0, 0);
const QColor SeaGreen(46, 139, 87);           // the faces' lettering, for the fallback caption
const QColor FocusFrame(192, 192, 192);       // light grey, readable on black and on the faces
const QColor PressedLight(255, 255, 255, 56); // laid over the face while the button is down

} // namespace

PictureButton::PictureButton(const QPixmap& face, const QString& accessibleName, QWidget* parent)
    : QPushButton(parent), m_face(face)
{
    setFlat(true);
    setAutoDefault(false);
    setDefault(false);
    setAccessibleName(accessibleName);
}

void PictureButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);

    const QPoint shift = isDown() ? QPoint(1, 1) : QPoint(0, 0);
    if (!m_face.isNull()) {
        const QSize faceSize = m_face.deviceIndependentSize().toSize();
        const QRect place = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, faceSize, rect());
        painter.drawPixmap(place.translated(shift), m_face);
    } else {
        painter.setPen(SeaGreen);
        painter.drawText(rect().translated(shift), Qt::AlignCenter, accessibleName());
    }
    if (isDown()) {
        painter.fillRect(rect(), PressedLight);
    }
    if (hasFocus()) {
        painter.setPen(QPen(FocusFrame, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace zentrax
