// SPDX-License-Identifier: MIT
// The push button with a white face, a two-frame glyph and a caption beside it.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace kalvetor {

class GlyphButton : public QAbstractButton {
public:
    explicit GlyphButton(QWidget* parent = nullptr);

    // Two square frames side by side: left while enabled, right while disabled.
    // The colour of each frame's bottom-left pixel is transparent.
    void SetGlyph(const QPixmap& twoFrames);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;  // hover look

private:
    QPixmap enabledFrame_;
    QPixmap disabledFrame_;
    bool hovered_ = false;
};

}  // namespace kalvetor
