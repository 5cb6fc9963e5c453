// SPDX-License-Identifier: MIT
// Times one CopyWithProgress of a file while a shown gauge widget follows it.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "CopyWithProgress.h"
#include "Error.h"
#include "ProgressGauge.h"

namespace {

// A percentage bar that, like the window's gauge, paints only when the
// whole percentage changes and paints at once when asked to.
class BarGauge : public QWidget, public kalvetor::ProgressGauge {
public:
    BarGauge() { resize(569, 17); }
    void SetMinValue(int value) override { Set(value, max_, progress_); }
    void SetMaxValue(int value) override { Set(min_, value, progress_); }
    void SetProgress(int value) override { Set(min_, max_, value); }
    // Paints at once only when a whole-percentage change is still unpainted, so repeated calls
    // within one percent cost no paint.
    void RepaintNow() override {
        if (pending_) repaint();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        // Cleared here, so a paint that update() brought about also satisfies a later RepaintNow.
        pending_ = false;
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(0, 0, width() * Percent() / 100, height()), Qt::lightGray);
        painter.drawText(rect(), Qt::AlignCenter, QString::asprintf("%d%%", Percent()));
    }

private:
    // Integer percentage, 0 for an empty range; with min 0, max 200 and progress 99 it gives 49.
    int Percent() const { return max_ > min_ ? (progress_ - min_) * 100 / (max_ - min_) : 0; }
    // Raises max to min and clamps progress. Only a change of the whole percentage schedules a
    // paint: with 0..1000, progress 5 to 9 stays at 0%, and 10 makes 1%.
    void Set(int min, int max, int progress) {
        const int before = Percent();
        min_ = min;
        max_ = std::max(min, max);
        progress_ = std::clamp(progress, min_, max_);
        if (Percent() != before) {
            pending_ = true;
            update();
        }
    }
    int min_ = 0, max_ = 100, progress_ = 0;
    bool pending_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Exit status 2 means wrong usage and 1 means a failed copy.
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_bench SOURCE DESTINATION\n");
        return 2;
    }
    BarGauge gauge;
    gauge.show();
    // Lets the first paint happen before the clock starts.
    QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    try {
        kalvetor::CopyWithProgress(argv[1], argv[2], gauge);
    } catch (const kalvetor::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Stdout carries only the seconds; the paint count goes to stderr.
    std::printf("%.3f\n", took.count());
    std::fprintf(stderr, "gauge painted %d times\n", gauge.paints);
    return 0;
}
