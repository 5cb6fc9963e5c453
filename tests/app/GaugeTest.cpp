// SPDX-License-Identifier: MIT
// The safety copy's gauge: clamping, what it draws, and when it redraws.
#include <QtTest>

#include "Gauge.h"

using kalvetor::Gauge;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kDarkGrey = qRgb(63, 63, 63);  // white text in difference mode over silver

// The gauge in the main window's size.
QImage Draw(int min, int max, int progress) {
    Gauge gauge;
    // 541 x 21 leaves a one-pixel frame around an inner area 539 wide and 19 high, the figures the
    // drawing tests use.
    gauge.resize(541, 21);
    gauge.SetMinValue(min);
    gauge.SetMaxValue(max);
    gauge.SetProgress(progress);
    // grab() renders the widget offscreen, and converting to RGB32 makes every pixel opaque, so it
    // compares equal to the qRgb constants whatever format the grab had.
    return gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts matching pixels over an inclusive rectangle: QRect(1, 1, 539, 19) spans x 1..539 and y
// 1..19, which is 10241 pixels. Each bool comparison adds 0 or 1.
int CountInRect(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// Counts each paintEvent before drawing as usual, so the repaint tests can tell how often the
// gauge really painted.
class CountingGauge : public Gauge {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        Gauge::paintEvent(event);
    }
};

// Delivers everything the event loop holds, scheduled repaints included.
void Settle() {
    // Posted events, such as a scheduled update, go out first, and processEvents then handles
    // whatever else is pending.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

class GaugeTest : public QObject {
    Q_OBJECT

private slots:
    void startsAtZeroOfHundred() {
        Gauge gauge;
        QCOMPARE(gauge.MinValue(), 0);
        QCOMPARE(gauge.MaxValue(), 100);
        QCOMPARE(gauge.Progress(), 0);
        QCOMPARE(gauge.PercentDone(), 0);
    }

    void clampsAndTruncates_data() {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("expectedProgress");
        QTest::addColumn<int>("expectedPercent");
        QTest::newRow("zero") << 0 << 100 << 0 << 0 << 0;
        QTest::newRow("inside") << 0 << 100 << 67 << 67 << 67;
        QTest::newRow("above the maximum") << 0 << 100 << 250 << 100 << 100;
        QTest::newRow("below the minimum") << 0 << 100 << -5 << 0 << 0;
        // 199 of 0..200 is 99.5 percent, and the expected 99 shows that the fraction is cut, not
        // rounded.
        QTest::newRow("truncated, not rounded") << 0 << 200 << 199 << 199 << 99;
        QTest::newRow("a third") << 0 << 3 << 1 << 1 << 33;
        QTest::newRow("range not from zero") << 50 << 150 << 100 << 100 << 50;
        QTest::newRow("below a raised minimum") << 50 << 150 << 10 << 50 << 0;
        // The empty range 7..7 pulls the progress of 9 down to 7 and is expected to report 0
        // percent.
        QTest::newRow("empty range") << 7 << 7 << 9 << 7 << 0;
        // 1999999999 * 100 lies beyond the int range, so the expected 99 needs a percentage
        // computed without that overflow.
        QTest::newRow("wide range") << 0 << 2000000000 << 1999999999 << 1999999999 << 99;
    }
    void clampsAndTruncates() {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, progress);
        Gauge gauge;
        gauge.SetMinValue(min);
        gauge.SetMaxValue(max);
        gauge.SetProgress(progress);
        QTEST(gauge.Progress(), "expectedProgress");
        QTEST(gauge.PercentDone(), "expectedPercent");
    }

    void narrowingTheRangeClampsTheProgress() {
        Gauge gauge;
        gauge.SetProgress(80);
        // Lowering the maximum below the progress of 80 drags the progress down to 60, which is
        // then 100 percent.
        gauge.SetMaxValue(60);
        QCOMPARE(gauge.Progress(), 60);
        QCOMPARE(gauge.PercentDone(), 100);
        gauge.SetMinValue(70);  // above the maximum: the range becomes 70..70
        // Raising the minimum past the maximum lifts the maximum with it, and the progress follows
        // to 70.
        QCOMPARE(gauge.MaxValue(), 70);
        QCOMPARE(gauge.Progress(), 70);
    }

    void drawsFrameAndBar_data() {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("barWidth");  // of the inner width 539
        QTest::newRow("0%") << 0 << 0;
        // 67 percent of 539 columns is 361.13, cut to 361.
        QTest::newRow("67%") << 67 << 361;
        QTest::newRow("100%") << 100 << 539;
    }
    void drawsFrameAndBar() {
        QFETCH(int, progress);
        QFETCH(int, barWidth);
        const QImage image = Draw(0, 100, progress);
        QCOMPARE(image.size(), QSize(541, 21));
        const QRect inner(1, 1, 539, 19);

        // Checks for a black line one pixel wide all round: rows 0 and 20, columns 0 and 540.
        for (int x = 0; x < 541; ++x) {
            QCOMPARE(image.pixel(x, 0), kBlack);
            QCOMPARE(image.pixel(x, 20), kBlack);
        }
        for (int y = 0; y < 21; ++y) {
            QCOMPARE(image.pixel(0, y), kBlack);
            QCOMPARE(image.pixel(540, y), kBlack);
        }
        // The top inner row lies above the text: silver up to the bar's end, white after it.
        for (int x = inner.left(); x <= inner.right(); ++x)
            QCOMPARE(image.pixel(x, inner.top()), x < inner.left() + barWidth ? kSilver : kWhite);
        // At 0 there is no bar column, and at 100 the bar covers all 539 columns, so no white
        // remains even under the text.
        if (progress == 0) QCOMPARE(CountInRect(image, inner, kSilver), 0);
        if (progress == 100) QCOMPARE(CountInRect(image, inner, kWhite), 0);
    }

    void outOfRangeLooksLikeTheNearerEnd() {
        QCOMPARE(Draw(0, 100, 250), Draw(0, 100, 100));
        QCOMPARE(Draw(0, 100, -5), Draw(0, 100, 0));
        // Without this check, equal pictures could also come from a gauge that draws nothing at
        // all.
        QVERIFY(Draw(0, 100, 100) != Draw(0, 100, 99));
    }

    // "50%" stands half on the bar, half on the white part; each letter pixel
    // is the inverse of the pixel beneath it.
    void textInvertsWhatLiesBeneath() {
        const QImage image = Draw(0, 100, 50);
        // 539 / 2 is 269 bar columns starting at x = 1, so barEnd is 270. onBar then covers x
        // 1..269 and onWhite covers x 270..539.
        const int barEnd = 1 + 539 / 2;  // first white column
        const QRect onBar(1, 1, barEnd - 1, 19);
        const QRect onWhite(barEnd, 1, 540 - barEnd, 19);

        QVERIFY(CountInRect(image, onBar, kDarkGrey) > 0);
        QVERIFY(CountInRect(image, onWhite, kBlack) > 0);
        // Every pixel on each side must be either the background or its inverse, so no blended
        // shade may appear at the edges of the letters.
        QCOMPARE(CountInRect(image, onBar, kSilver) + CountInRect(image, onBar, kDarkGrey), onBar.width() * onBar.height());
        QCOMPARE(CountInRect(image, onWhite, kWhite) + CountInRect(image, onWhite, kBlack),
                 onWhite.width() * onWhite.height());
    }

    void textAtZeroIsBlackOnWhite() {
        // At 0 the inner area is all white, so the inverted text shows as pure black.
        const QImage image = Draw(0, 100, 0);
        const QRect inner(1, 1, 539, 19);
        QVERIFY(CountInRect(image, inner, kBlack) > 0);
        // The text sits in the middle third.
        QCOMPARE(CountInRect(image, QRect(1, 1, 180, 19), kBlack), 0);
        // Together with columns 1..180, this leaves only x 181..359 for the text.
        QCOMPARE(CountInRect(image, QRect(360, 1, 180, 19), kBlack), 0);
    }

    // Each row starts from a range 0..startMax with startProgress, then sets the
    // minimum, the maximum and the progress, as the safety copy does.
    void repaintsOnlyOnANewPercentage_data() {
        QTest::addColumn<int>("startMax");
        QTest::addColumn<int>("startProgress");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("expectedPaints");
        QTest::newRow("same range and progress again") << 100 << 0 << 0 << 100 << 0 << 0;
        QTest::newRow("one percent more") << 100 << 50 << 0 << 100 << 51 << 1;
        // 509 of 1000 is 50.9 percent, cut to 50 like the starting 500, so nothing is painted. 510
        // reaches 51.
        QTest::newRow("less than a percent more") << 1000 << 500 << 0 << 1000 << 509 << 0;
        QTest::newRow("a percent reached") << 1000 << 500 << 0 << 1000 << 510 << 1;
        // The same progress of 50 in 0..200 is 25 percent instead of 50.
        QTest::newRow("wider range") << 100 << 50 << 0 << 200 << 50 << 1;
        QTest::newRow("clamped to the maximum again") << 100 << 100 << 0 << 100 << 150 << 0;
        // Raising the minimum to 50 first makes 50 of 50..100 zero percent. 75 then brings it back
        // to the starting 50, yet one paint is expected, so the change along the way counts and is
        // drawn once.
        QTest::newRow("changes on the way draw once") << 100 << 50 << 50 << 100 << 75 << 1;
    }
    void repaintsOnlyOnANewPercentage() {
        QFETCH(int, startMax);
        QFETCH(int, startProgress);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, progress);
        QFETCH(int, expectedPaints);
        CountingGauge gauge;
        gauge.resize(541, 21);
        gauge.SetMaxValue(startMax);
        gauge.SetProgress(startProgress);
        // Showing and settling first lets the initial paints happen before the counter is reset.
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        Settle();
        gauge.paints = 0;

        gauge.SetMinValue(min);
        gauge.SetMaxValue(max);
        gauge.SetProgress(progress);
        QCOMPARE(gauge.paints, 0);  // the setters only schedule
        gauge.RepaintNow();
        QCOMPARE(gauge.paints, expectedPaints);  // at once, not through the event loop
        Settle();
        QCOMPARE(gauge.paints, expectedPaints);  // and the scheduled one is not painted twice
        gauge.RepaintNow();
        QCOMPARE(gauge.paints, expectedPaints);
    }

    void scheduledRepaintComesThroughTheEventLoop() {
        CountingGauge gauge;
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        Settle();
        gauge.paints = 0;
        // Going from 0 to 30 percent is a new value, so a repaint is scheduled but not yet
        // painted.
        gauge.SetProgress(30);
        QCOMPARE(gauge.paints, 0);
        // QTRY_COMPARE spins the event loop until the scheduled paint arrives or the timeout
        // passes.
        QTRY_COMPARE(gauge.paints, 1);
        gauge.RepaintNow();  // nothing pending any more
        QCOMPARE(gauge.paints, 1);
    }

    // The copy loop sets the progress and repaints at once after every block.
    void copyLoopPaintsOncePerPercent() {
        CountingGauge gauge;
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        gauge.SetMaxValue(1000);
        Settle();
        gauge.paints = 0;
        // 1000 steps of one in 0..1000 change the percentage every tenth step. That gives the 100
        // values 1..100 and so 100 paints. processEvents after each RepaintNow would reveal any
        // second, scheduled paint.
        for (int done = 1; done <= 1000; ++done) {
            gauge.SetProgress(done);
            gauge.RepaintNow();
            QCoreApplication::processEvents();
        }
        QCOMPARE(gauge.paints, 100);
    }
};

QTEST_MAIN(GaugeTest)
#include "GaugeTest.moc"
