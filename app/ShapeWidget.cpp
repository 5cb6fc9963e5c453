// SPDX-License-Identifier: MIT
// A filled rectangle with a one-pixel outline (Shape1, Shape2).
#include "ShapeWidget.h"

#include <QPainter>

namespace kalvetor {

ShapeWidget::ShapeWidget(const QColor& fill, const QColor& outline, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline) {}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
    // The outline lies inside the rectangle, on its outermost pixels.
    painter.setPen(QPen(outline_, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kalvetor
