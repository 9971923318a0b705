// SPDX-License-Identifier: MIT
// A push button that shows a picture in place of a caption.
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace zentrax {

// A flat black button showing face centred on it, cut off at its edges where the face is larger.
// Pressed, the face moves down and right by one pixel and brightens; with the keyboard focus, a dotted
// frame runs around the edge. Without a face (a picture that could not be loaded) it writes its
// accessible name instead, so the window stays usable.
class PictureButton final : public QPushButton
{
    Q_OBJECT

public:
    PictureButton(const QPixmap& face, const QString& accessibleName, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_face;
};

} // namespace zentrax
