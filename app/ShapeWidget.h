// SPDX-License-Identifier: MIT
// A filled rectangle with a one-pixel outline (Shape1, Shape2).
#pragma once

#include <QColor>
#include <QWidget>

namespace kalvetor {

class ShapeWidget : public QWidget {
public:
    ShapeWidget(const QColor& fill, const QColor& outline, QWidget* parent = nullptr);


protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor outline_;
};

}  // namespace kalvetor
