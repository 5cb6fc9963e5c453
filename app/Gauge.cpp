// SPDX-License-Identifier: MIT
// The horizontal percentage gauge of the safety copy (PBar2).
#include "Gauge.h"

#include <QPainter>

namespace kalvetor {

namespace {
const QColor kBarColour(192, 192, 192);  // silver
}  // namespace

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    // Crisp letters, so each of their pixels is exactly the inverse of what lies beneath.
    font.setStyleStrategy(QFont::NoAntialias);
    setFont(font);
}

int Gauge::PercentDone() const {
    if (max_ <= min_) return 0;
    // 64 bits, so that a wide range cannot overflow the product.
    return static_cast<int>(qint64(progress_ - qint64(min_)) * 100 / (qint64(max_) - min_));
}

void Gauge::SetMinValue(int value) {
    const int before = PercentDone();
    min_ = value;
    if (max_ < min_) max_ = min_;  // the range never turns inside out
    progress_ = qBound(min_, progress_, max_);
    PercentMayHaveChanged(before);
}

void Gauge::SetMaxValue(int value) {
    const int before = PercentDone();
    max_ = value;
    if (min_ > max_) min_ = max_;
    progress_ = qBound(min_, progress_, max_);
    PercentMayHaveChanged(before);
}

void Gauge::SetProgress(int value) {
    const int before = PercentDone();
    progress_ = qBound(min_, value, max_);
    PercentMayHaveChanged(before);
}

void Gauge::RepaintNow() {
    if (repaintPending_) repaint();
}

void Gauge::PercentMayHaveChanged(int before) {
    if (PercentDone() == before) return;
    repaintPending_ = true;
    update();
}

QSize Gauge::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("100%")) * 4, fontMetrics().height() + 8};
}

void Gauge::paintEvent(QPaintEvent*) {
    repaintPending_ = false;
    const int percent = PercentDone();
    QPainter painter(this);

    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int barWidth = inner.width() * percent / 100;
    painter.fillRect(QRect(inner.left(), inner.top(), barWidth, inner.height()), kBarColour);

    // White in difference mode turns each pixel into its complement:
    // black over the white part, RGB 63, 63, 63 over the silver bar.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, QString::asprintf("%d%%", percent));
}

}  // namespace kalvetor
