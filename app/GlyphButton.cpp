// SPDX-License-Identifier: MIT
// The push button with a white face, a two-frame glyph and a caption beside it.
#include "GlyphButton.h"

#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace kalvetor {

namespace {

constexpr int kGlyphCaptionGap = 2;
constexpr int kFocusInset = 4;
const QColor kHoverColour(153, 201, 239);

// The frame with every pixel of its bottom-left pixel's colour made transparent.
QPixmap WithTransparentKey(const QPixmap& frame) {
    if (frame.isNull()) return frame;
    QImage image = frame.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}

}  // namespace

GlyphButton::GlyphButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void GlyphButton::SetGlyph(const QPixmap& twoFrames) {
    const int frameWidth = twoFrames.width() / 2;
    const int height = twoFrames.height();
    enabledFrame_ = WithTransparentKey(twoFrames.copy(0, 0, frameWidth, height));
    disabledFrame_ = WithTransparentKey(twoFrames.copy(frameWidth, 0, frameWidth, height));
    updateGeometry();
    update();
}

QSize GlyphButton::sizeHint() const {
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    const int gap = enabledFrame_.isNull() || text().isEmpty() ? 0 : kGlyphCaptionGap;
    const int width = enabledFrame_.width() + gap + caption.width();
    const int height = qMax(enabledFrame_.height(), caption.height());
    return {width + 2 * kFocusInset + 8, height + 2 * kFocusInset + 1};
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool sunken = isDown();
    const QBrush face(Qt::white);
    qDrawWinButton(&painter, rect(), palette(), sunken, &face);
    if (hovered_ && isEnabled() && !sunken) {
        painter.setPen(kHoverColour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }

    // Glyph and caption are centred as one group; a pressed button shifts them
    // one pixel down and right, as a sunken face does.
    const QPixmap& glyph = isEnabled() ? enabledFrame_ : disabledFrame_;
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    const int gap = glyph.isNull() || text().isEmpty() ? 0 : kGlyphCaptionGap;
    const int groupWidth = glyph.width() + gap + caption.width();
    const int shift = sunken ? 1 : 0;
    int x = (width() - groupWidth) / 2 + shift;
    if (!glyph.isNull()) {
        painter.drawPixmap(x, (height() - glyph.height()) / 2 + shift, glyph);
        x += glyph.width() + gap;
    }
    const QRect captionRect(x, shift, caption.width(), height());
    style()->drawItemText(&painter, captionRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                          palette(), isEnabled(), text(), QPalette::ButtonText);

    if (hasFocus()) {
        // The dotted rectangle of the keyboard focus: every other pixel.
        QPen dots(Qt::black, 0, Qt::CustomDashLine);
        dots.setDashPattern({1, 1});
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
    }
}

bool GlyphButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        hovered_ = event->type() == QEvent::HoverEnter;
        update();
        break;
    case QEvent::KeyPress: {
        // Space is the button's own key; Enter clicks the focused button too.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QAbstractButton::event(event);
}

}  // namespace kalvetor
