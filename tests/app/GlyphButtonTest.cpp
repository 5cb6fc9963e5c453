// SPDX-License-Identifier: MIT
// The push button: which glyph frame it draws, its caption, and the keys that click it.
#include <QtTest>

#include <QPainter>
#include <QVBoxLayout>

#include "GlyphButton.h"

using kalvetor::GlyphButton;

namespace {

// Four pure colours, none of them white or a caption grey, so each frame's ink and transparent
// colour can be counted apart from the face and the text.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kEnabledInk = qRgb(255, 0, 0);
const QRgb kEnabledKey = qRgb(0, 255, 0);
const QRgb kDisabledInk = qRgb(0, 0, 255);
const QRgb kDisabledKey = qRgb(255, 0, 255);

// Each frame: its transparent colour all round a 16 x 16 square of ink.
QPixmap TwoFrames() {
    // Two 32 x 32 frames side by side, enabled on the left and disabled on the right. Each square
    // of ink starts 8 pixels in, leaving an 8-pixel border of the frame's transparent colour.
    QImage image(64, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 32, QColor(kEnabledKey));
    painter.fillRect(8, 8, 16, 16, QColor(kEnabledInk));
    painter.fillRect(32, 0, 32, 32, QColor(kDisabledKey));
    painter.fillRect(40, 8, 16, 16, QColor(kDisabledInk));
    // Ends painting so the image is no longer being painted on when it is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

// RGB32 makes pixel() values comparable with the qRgb constants.
QImage Grab(GlyphButton& button) { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }

int Count(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
    return count;
}

// Smallest rectangle of the pixels that match, within the button's face.
template <typename Match>
QRect Extent(const QImage& image, Match match) {
    // A default QRect is null, so uniting one-pixel rectangles into it grows the bounding box, and
    // the box stays empty when nothing matches. A 2-pixel margin on every side is never scanned.
    QRect extent;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (match(image.pixel(x, y))) extent |= QRect(x, y, 1, 1);
    return extent;
}

// Pure red and pure blue also fall under the threshold (qGray gives 87 and 39), so the two glyph
// inks are excluded by value.
bool IsCaptionInk(QRgb pixel) { return qGray(pixel) < 128 && pixel != kEnabledInk && pixel != kDisabledInk; }

}  // namespace

class GlyphButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The main window's font.
        QFont arial(QStringLiteral("Arial"));
        // A pixel size rather than a point size keeps letter widths independent of the screen's
        // DPI, which the gap and centring checks depend on.
        arial.setPixelSize(11);
        QApplication::setFont(arial);
    }

    void drawsTheFrameOfItsState_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QRgb>("shown");
        QTest::addColumn<QRgb>("notShown");
        QTest::newRow("enabled") << true << false << kEnabledInk << kDisabledInk;
        // A pressed button still shows the enabled frame; only disabling switches to the second
        // frame.
        QTest::newRow("pressed") << true << true << kEnabledInk << kDisabledInk;
        QTest::newRow("disabled") << false << false << kDisabledInk << kEnabledInk;
    }
    void drawsTheFrameOfItsState() {
        QFETCH(bool, enabled);
        QFETCH(bool, down);
        QFETCH(QRgb, shown);
        QFETCH(QRgb, notShown);
        GlyphButton button;
        button.resize(141, 41);
        button.setText(QStringLiteral("&Testiraj bazu (F1)"));
        button.SetGlyph(TwoFrames());
        button.setEnabled(enabled);
        button.setDown(down);
        const QImage image = Grab(button);

        // Exactly 256 pixels of ink mean the frame is drawn at its own size. The absence of both
        // transparent colours means they are left out, not painted.
        QCOMPARE(Count(image, shown), 16 * 16);
        QCOMPARE(Count(image, notShown), 0);
        QCOMPARE(Count(image, kEnabledKey), 0);
        QCOMPARE(Count(image, kDisabledKey), 0);
        // The transparent border of the frame shows the white face.
        const QRect ink = Extent(image, [&](QRgb p) { return p == shown; });
        QCOMPARE(ink.size(), QSize(16, 16));
        // Widening the 16 x 16 ink by the 8-pixel border gives back the whole 32 x 32 frame.
        const QRect frame = ink.adjusted(-8, -8, 8, 8);
        for (int x = frame.left(); x <= frame.right(); ++x) {
            QCOMPARE(image.pixel(x, frame.top()), kWhite);
            QCOMPARE(image.pixel(x, frame.bottom()), kWhite);
        }
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            QCOMPARE(image.pixel(frame.left(), y), kWhite);
            QCOMPARE(image.pixel(frame.right(), y), kWhite);
        }
        // (41 - 32) / 2 is 4, so the frame starts at row 4, and at row 5 while pressed, one pixel
        // lower.
        QCOMPARE(frame.top(), (41 - 32) / 2 + (down ? 1 : 0));
    }

    void glyphAndCaptionAreCentredTogether() {
        GlyphButton button;
        button.resize(141, 41);
        button.setText(QStringLiteral("&Testiraj bazu (F1)"));
        button.SetGlyph(TwoFrames());
        const QImage image = Grab(button);
        // The ink rectangle is widened to the full frame, so the gap is measured from the glyph's
        // edge, not from its ink.
        const QRect glyph = Extent(image, [](QRgb p) { return p == kEnabledInk; }).adjusted(-8, -8, 8, 8);
        const QRect caption = Extent(image, IsCaptionInk);
        QVERIFY(!caption.isEmpty());

        // 2 pixels of gap, plus at most the first letter's own side bearing.
        QVERIFY2(caption.left() - glyph.right() - 1 >= 2 && caption.left() - glyph.right() - 1 <= 3,
                 qPrintable(QString::number(caption.left() - glyph.right() - 1)));
        const int leftMargin = glyph.left();
        // Columns right of the caption's last ink pixel. Being within 2 of the glyph's left margin
        // means glyph and caption sit centred as one block in the 141-pixel width.
        const int rightMargin = image.width() - 1 - caption.right();
        QVERIFY2(qAbs(leftMargin - rightMargin) <= 2, qPrintable(QStringLiteral("%1 %2").arg(leftMargin).arg(rightMargin)));
    }

    // The mnemonic draws a line under its letter, which the plain caption lacks.
    void underlinesTheMnemonicLetter() {
        GlyphButton marked;
        GlyphButton plain;
        for (GlyphButton* button : {&marked, &plain}) {
            button->resize(141, 41);
            button->SetGlyph(TwoFrames());
        }
        marked.setText(QStringLiteral("&Testiraj bazu (F1)"));
        plain.setText(QStringLiteral("Testiraj bazu (F1)"));
        const QImage withLine = Grab(marked);
        const QImage without = Grab(plain);
        const QRect caption = Extent(without, IsCaptionInk);
        QVERIFY(!caption.isEmpty());

        // Below the middle of the caption and under its first letter only.
        auto longestNewRun = [&](int fromX, int toX) {
            int longest = 0;
            for (int y = caption.center().y(); y <= caption.bottom() + 2; ++y) {
                int run = 0;
                for (int x = fromX; x <= toX; ++x) {
                    run = IsCaptionInk(withLine.pixel(x, y)) && qGray(without.pixel(x, y)) > 200 ? run + 1 : 0;
                    longest = qMax(longest, run);
                }
            }
            return longest;
        };
        // A run of at least 5 under the first letter and none elsewhere means the line lies only
        // under that letter.
        QVERIFY(longestNewRun(caption.left() - 1, caption.left() + 9) >= 5);
        QVERIFY(longestNewRun(caption.left() + 12, caption.right()) < 5);
    }

    void altWithTheLetterClicksWhileEnabled() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* test = new GlyphButton;
        auto* archive = new GlyphButton;
        test->setText(QStringLiteral("&Testiraj bazu (F1)"));
        archive->setText(QStringLiteral("&Arhiviraj bazu (F2)"));
        layout->addWidget(test);
        layout->addWidget(archive);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // QSignalSpy records each clicked emission, so the counts show which button reacted.
        QSignalSpy testClicks(test, &GlyphButton::clicked);
        QSignalSpy archiveClicks(archive, &GlyphButton::clicked);

        // The shortcut presses the button at once and clicks it a moment later.
        QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
        QVERIFY(test->isDown());
        QTRY_COMPARE(testClicks.count(), 1);
        QCOMPARE(archiveClicks.count(), 0);
        QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(archiveClicks.count(), 1);
        QCOMPARE(testClicks.count(), 1);

        // While disabled, the button does not react: Alt+T leaves it up.
        test->setEnabled(false);
        QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
        QVERIFY(!test->isDown());
        test->setEnabled(true);
        QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(testClicks.count(), 2);
        // After the delayed click the button comes back up, and no further click follows.
        QTRY_VERIFY(!test->isDown());
        QCOMPARE(testClicks.count(), 2);
    }

    void keysClickTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void keysClickTheFocusedButton() {
        QFETCH(int, key);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new GlyphButton;
        auto* second = new GlyphButton;
        first->setText(QStringLiteral("&Povrat baze (F3)"));
        second->setText(QStringLiteral("&Zatvori (ESC)"));
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        QVERIFY(second->hasFocus());
        QSignalSpy firstClicks(first, &GlyphButton::clicked);
        QSignalSpy secondClicks(second, &GlyphButton::clicked);

        // The count is checked without waiting, so the click must come within the key's press and
        // release.
        QTest::keyClick(second, Qt::Key(key));
        QCOMPARE(secondClicks.count(), 1);
        QCOMPARE(firstClicks.count(), 0);
        QTest::keyClick(second, Qt::Key_X);  // other keys do nothing
        QCOMPARE(secondClicks.count(), 1);
    }

    void focusShowsADottedRectangle() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new GlyphButton;
        button->setText(QStringLiteral("&Zatvori (ESC)"));
        // A fixed size stops the layout from stretching the button while columns 10..109 are
        // scanned.
        button->setFixedSize(125, 41);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Grabbing once without focus and once with it shows what focus alone adds.
        button->clearFocus();
        const QImage unfocused = Grab(*button);
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage focused = Grab(*button);

        // Along the top of the rectangle, dots alternate with the white face.
        const int y = Extent(focused, [](QRgb p) { return qGray(p) < 128; }).top();
        int dots = 0;
        for (int x = 10; x < 110; ++x) {
            QCOMPARE(unfocused.pixel(x, y), kWhite);
            if (focused.pixel(x, y) != kWhite) {
                ++dots;
                // A white pixel after each dot means no two dots touch.
                QCOMPARE(focused.pixel(x + 1, y), kWhite);
            }
        }
        // At least 45 dots in 100 columns means the dotted line runs across the whole span, not
        // just a few dots.
        QVERIFY(dots >= 45);
    }
};

QTEST_MAIN(GlyphButtonTest)
#include "GlyphButtonTest.moc"
