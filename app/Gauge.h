// SPDX-License-Identifier: MIT
// The horizontal percentage gauge of the safety copy (PBar2).
#pragma once

#include <QWidget>

#include "ProgressGauge.h"

namespace kalvetor {

class Gauge : public QWidget, public ProgressGauge {
public:
    explicit Gauge(QWidget* parent = nullptr);

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    int Progress() const { return progress_; }
    // The whole percentage of the progress within the range, as drawn.
    int PercentDone() const;

    void SetMinValue(int value) override;
    void SetMaxValue(int value) override;
    void SetProgress(int value) override;  // clamped to the range
    void RepaintNow() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PercentMayHaveChanged(int before);

    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
    bool repaintPending_ = false;  // the shown percentage is out of date
};

}  // namespace kalvetor
