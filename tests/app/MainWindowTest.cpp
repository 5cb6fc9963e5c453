// SPDX-License-Identifier: MIT
// The main window on the offscreen platform: start-up, layout, the archive
// name, focus colours, busy state, log pane, error display and closing.
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "Error.h"
#include "Gauge.h"
#include "GlyphButton.h"
#include "ModalBoxes.h"
#include "ShapeWidget.h"
#include "WindowFixture.h"

using namespace kalvetor;
using kalvetor::testing::ModalBoxAnswerer;
using kalvetor::testing::StartProgram;

namespace {

// Reads the Base role of the widget's own palette. The tests use this value to tell whether the
// window has painted a field in its focus grey, in white or in the application's base colour.
QColor BaseOf(const QWidget* widget) { return widget->palette().color(QPalette::Base); }

// Returns the caption of labels and of any QAbstractButton, which covers the push, tool and check
// buttons. Every other widget, such as line edits, shapes or the gauge, yields an empty string, so
// their layout rows expect "".
QString TextOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

// Appends `count` report-like lines as the archive action does, letting the
// window run its events after each, and returns the microseconds per line.
double MicrosecondsPerLine(T_FMain& window, int count) {
    // Clearing first makes both runs in logPaneStaysLinear start from an empty pane. Without it,
    // the 200,000-line run would begin on top of the 20,000 lines already there.
    window.ClearLog();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        window.AppendLogLine("gbak:    writing index RDB$FOREIGN" + std::to_string(i) + " of table CUSTOMERS");
        // Running events after every append lets any deferred update of the pane happen inside the
        // timed loop, so its cost is counted in the average.
        window.ProcessEvents();
    }
    // nsecsElapsed is in nanoseconds, so dividing by 1e3 gives microseconds and dividing by count
    // gives the per-line average. For example, 40,000,000 ns over 20,000 lines is 2 µs per line.
    // The count must not be zero.
    return clock.nsecsElapsed() / 1e3 / count;
}

// A handler that nobody guards: only the application's own delivery can stop its error.
class Thrower : public QObject {
protected:
    // QObject hands user-range events to customEvent. The throw has no try around it, so the error
    // leaves the event delivery, and errorAndRefusalBoxes expects it to come back as the third
    // message box.
    void customEvent(QEvent*) override { throw Error("Neuhvaćena greška"); }
};

}  // namespace

// Every test slot starts its own program through StartProgram and works on that window only, so no
// state is shared between slots.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt runs cleanup after each test function. The override cursor is a stack, so the loop pops
    // every entry a test left behind. This keeps the next test's "no override cursor" checks
    // meaningful.
    void cleanup() {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }

    void startsIdleWithFocusInLocation() {
        // An exit code of 0 means start-up went through. missingClientLibraryEndsTheStartUp covers
        // the failing path, which gives 1 and no window.
        StartedProgram program = StartProgram();
        QCOMPARE(program.exitCode, 0);
        T_FMain& w = *program._FMain;
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Kalvetor"));
        QCOMPARE(w.Edit1->text(), QString());
        // With an empty location the archive name is the extension alone, the same rule
        // archiveNameFollowsEveryKeystroke ends on.
        QCOMPARE(w.Edit2->text(), QStringLiteral(".gbk"));
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
        // Edit1 holds the focus, so it carries the focus grey. Edit2, never focused yet, keeps the
        // application palette's base.
        QCOMPARE(BaseOf(w.Edit1), QColor(225, 225, 225));
        QCOMPARE(BaseOf(w.Edit2), QApplication::palette().color(QPalette::Base));
        QCOMPARE(w.Memo->toPlainText(), QString());
        QVERIFY(w.CheckBox1->isChecked());
        QVERIFY(w.Label4->isHidden());
        QVERIFY(w.PBar2->isHidden());
        QCOMPARE(w.PBar2->Progress(), 0);
        // These six are exactly the controls SetControlsEnabled switches. The object name in the
        // message tells which one failed.
        for (QWidget* control : std::initializer_list<QWidget*>{w.ButtonTestiraj, w.ButtonArhiviraj, w.ButtonPovrat,
                                                                 w.ButtonZatvori, w.CheckBox1, w.SpeedButton4})
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(w.SpeedButton1->isVisible());
        QVERIFY(!QApplication::overrideCursor());

        // Fixed size, no maximise box, in the middle of the screen.
        QCOMPARE(w.size(), QSize(682, 592));
        // Equal minimum and maximum sizes are what make the window impossible to resize.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
        // Compares the frame's centre with the centre of the screen's available area. A Manhattan
        // tolerance of 1 allows for halving an odd difference.
        const QPoint offCentre = w.frameGeometry().center() - w.screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    // Each row is named after a control's objectName, which layout passes to findChild. Row names
    // must therefore match widget names exactly. The rectangles are x, y, width and height in
    // window coordinates.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        // The text column is decoded as UTF-8 so that non-ASCII captions compare correctly. Names
        // are plain ASCII, so Latin-1 suffices for them.
        const auto row = [](const char* name, int x, int y, int w, int h, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << QString::fromUtf8(text);
        };
        row("Shape1", 0, 0, 682, 33, "");
        row("Label1", 8, 8, 93, 13, "Kalvetor...");
        row("Image1", 0, 33, 682, 559, "");
        row("Bevel1", 0, 33, 682, 559, "");
        row("Label2", 4, 44, 69, 14, "Lokacija baze:");
        row("Edit1", 80, 40, 569, 22, "");
        row("SpeedButton1", 652, 40, 25, 22, "");
        row("Label3", 4, 68, 66, 14, "Naziv arthive:");
        row("Edit2", 80, 64, 569, 22, "");
        row("Shape2", 4, 92, 673, 5, "");
        // The & marks the mnemonic letter. text() returns the caption with it, so the expected
        // string keeps it.
        row("ButtonTestiraj", 4, 104, 141, 41, "&Testiraj bazu (F1)");
        row("ButtonArhiviraj", 152, 104, 141, 41, "&Arhiviraj bazu (F2)");
        row("ButtonPovrat", 300, 104, 141, 41, "&Povrat baze (F3)");
        row("CheckBox1", 588, 104, 89, 13, "Napravi kopiju");
        row("SpeedButton4", 508, 124, 169, 21, "PROVJERI I AKTIVIRAJ INDEXE");
        row("Memo", 4, 152, 673, 385, "");
        row("Label4", 4, 544, 75, 14, "Kopiranje baze:");
        row("PBar2", 4, 560, 541, 21, "");
        row("ButtonZatvori", 552, 544, 125, 41, "&Zatvori (ESC)");
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // findChild searches the whole subtree. A null result fails the row, with the row's name
        // in the report.
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QCOMPARE(TextOf(control), text);
        // Stacking: what lies at the control's centre is the control itself,
        // except for the two that everything else covers.
        if (name != QLatin1String("Image1") && name != QLatin1String("Bevel1")) {
            // Label4 and PBar2 start hidden, and childAt skips hidden widgets. Showing the control
            // makes this part check stacking only, not start-up visibility.
            control->show();
            QWidget* top = w.childAt(place.center());
            while (top && top->parentWidget() != &w) top = top->parentWidget();
            QCOMPARE(top, control);
        }
    }

    void stackingAndLook() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // children() lists siblings in stacking order, so index 0 is the widget drawn first, under
        // all others.
        const QObjectList& order = w.children();  // lowest first
        const auto rank = [&](QWidget* control) { return order.indexOf(control); };
        QCOMPARE(rank(w.Image1), 0);
        QCOMPARE(rank(w.Bevel1), 1);
        // Every drawn-only control must rank below every focusable one, which makes 9 × 6 = 54
        // pair checks.
        for (QWidget* drawn : std::initializer_list<QWidget*>{w.Shape1, w.Shape2, w.Label1, w.Label2, w.Label3,
                                                               w.Label4, w.SpeedButton1, w.SpeedButton4, w.PBar2})
            for (QWidget* windowed : std::initializer_list<QWidget*>{w.Edit1, w.Edit2, w.Memo, w.CheckBox1,
                                                                      w.ButtonTestiraj, w.ButtonZatvori})
                QVERIFY2(rank(drawn) < rank(windowed), qPrintable(drawn->objectName() + " " + windowed->objectName()));

        // Shape1 is 682 × 33, so (681, 32) is its last pixel. Both corners show the white outline,
        // while (300, 16) lies in the fill.
        const QImage header = w.Shape1->grab().toImage();
        QCOMPARE(header.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(header.pixelColor(681, 32), QColor(Qt::white));
        QCOMPARE(header.pixelColor(300, 16), QColor(58, 110, 165));
        // Shape2 is 673 × 5. Its corner pixel is black and its middle row, y 2, is light grey.
        const QImage rule = w.Shape2->grab().toImage();
        QCOMPARE(rule.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(rule.pixelColor(300, 2), QColor(234, 234, 234));
        QCOMPARE(w.Bevel1->frameStyle(), int(QFrame::Panel | QFrame::Raised));

        QCOMPARE(w.font().pixelSize(), 11);
        QCOMPARE(w.Edit1->font().pixelSize(), 11);
        QVERIFY(w.Label1->font().bold());
        // QFontInfo reports the family actually resolved, not merely the one requested, so the
        // check depends on the font being available.
        QCOMPARE(QFontInfo(w.Label1->font()).family(), QStringLiteral("Tahoma"));
        // White letters on the header band.
        const QImage top = w.grab(w.Label1->geometry()).toImage();
        int light = 0;
        for (int y = 0; y < top.height(); ++y)
            for (int x = 0; x < top.width(); ++x) {
                const QColor pixel = top.pixelColor(x, y);
                // A pixel counts as light when its smallest channel is at least 200. The header
                // fill probed above has a smallest channel of 58 and never counts, and Label1 lies
                // inside the band, clear of its outline at rows 0 and 32.
                light += qMin(pixel.red(), qMin(pixel.green(), pixel.blue())) >= 200;
            }
        QVERIFY2(light > 20, qPrintable(QString::number(light)));
        QVERIFY(w.SpeedButton4->font().bold());
        QCOMPARE(w.SpeedButton4->font().pixelSize(), 11);
        QVERIFY(w.SpeedButton1->autoRaise() && w.SpeedButton4->autoRaise());
        // NoFocus keeps both tool buttons out of the Tab ring that tabRingIdleAndBusy walks.
        QCOMPARE(w.SpeedButton1->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w.SpeedButton4->focusPolicy(), Qt::NoFocus);
        QVERIFY(w.Edit2->isReadOnly());
        QVERIFY(w.Memo->isReadOnly());
        QCOMPARE(w.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(w.Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    // The archive name swaps the extension of the last path component for .gbk, or appends .gbk
    // when there is none. Dots in folder names are ignored, a final dot counts as an empty
    // extension, and both slash kinds separate folders.
    void archiveNameFollowsTyping_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("archive");
        QTest::newRow("fdb") << R"(C:\data\db.fdb)" << R"(C:\data\db.gbk)";
        QTest::newRow("unc, capitals") << R"(\\srv\D\data\db.GDB)" << R"(\\srv\D\data\db.gbk)";
        QTest::newRow("no extension") << R"(C:\data\db)" << R"(C:\data\db.gbk)";
        QTest::newRow("dot in a folder") << R"(C:\data.old\db)" << R"(C:\data.old\db.gbk)";
        QTest::newRow("final dot") << R"(C:\data\db.)" << R"(C:\data\db.gbk)";
        QTest::newRow("two extensions") << R"(C:\data\db.tar.fdb)" << R"(C:\data\db.tar.gbk)";
        QTest::newRow("dot in a folder, slashes") << "/srv/data.old/db" << "/srv/data.old/db.gbk";
        QTest::newRow("drive only") << "C:" << "C:.gbk";
    }

    void archiveNameFollowsTyping() {
        QFETCH(QString, location);
        QFETCH(QString, archive);
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // keyClicks types one character at a time, so the archive name has gone through every
        // intermediate state before this final check.
        QTest::keyClicks(w.Edit1, location);
        QCOMPARE(w.Edit1->text(), location);
        QCOMPARE(w.Edit2->text(), archive);
    }

    void archiveNameFollowsEveryKeystroke() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // Trace: "d" gives d.gbk and "db" gives db.gbk. "db." has a final dot, which is replaced,
        // giving db.gbk. "db.f" and "db.fd" have their extension replaced, so both also give
        // db.gbk.
        const QStringList afterEachKey{"d.gbk", "db.gbk", "db.gbk", "db.gbk", "db.gbk"};
        const QString typed = QStringLiteral("db.fd");
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(w.Edit1, typed[i].toLatin1());
            QCOMPARE(w.Edit2->text(), afterEachKey[i]);
        }
        QTest::keyClick(w.Edit1, Qt::Key_Backspace);  // "db.f"
        QCOMPARE(w.Edit2->text(), QStringLiteral("db.gbk"));
        // Ctrl+A selects everything and Delete removes it. The empty location maps back to ".gbk",
        // the start-up value.
        QTest::keyClick(w.Edit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.Edit1, Qt::Key_Delete);
        QCOMPARE(w.Edit1->text(), QString());
        QCOMPARE(w.Edit2->text(), QStringLiteral(".gbk"));
    }

    void focusColours() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // A focused field turns grey. A field that loses the focus turns white, while one never
        // focused keeps the application's base colour.
        const QColor grey(225, 225, 225);
        const QColor systemBase = QApplication::palette().color(QPalette::Base);
        QCOMPARE(BaseOf(w.Memo), systemBase);

        // Tab moves from Edit1 to Edit2 even though Edit2 is read-only.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.Edit2);
        QCOMPARE(BaseOf(w.Edit2), grey);  // read-only, grey all the same
        QCOMPARE(BaseOf(w.Edit1), QColor(Qt::white));
        // And it shows: the inside of the box is drawn grey.
        const QImage edit2 = w.Edit2->grab().toImage();
        // Probes 8 pixels in from the right edge at mid height, inside the frame and clear of any
        // text. This checks the painted background, not just the palette.
        QCOMPARE(edit2.pixelColor(edit2.width() - 8, edit2.height() / 2), grey);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.ButtonTestiraj);
        QCOMPARE(BaseOf(w.Edit2), QColor(Qt::white));

        w.Memo->setFocus(Qt::MouseFocusReason);
        QCOMPARE(BaseOf(w.Memo), grey);
        const QImage memo = w.Memo->viewport()->grab().toImage();
        // (20, 20) lies inside the viewport of an empty log, so it shows the background.
        QCOMPARE(memo.pixelColor(20, 20), grey);
        w.Edit1->setFocus(Qt::MouseFocusReason);
        QCOMPARE(BaseOf(w.Memo), QColor(Qt::white));
        QCOMPARE(BaseOf(w.Edit1), grey);
    }

    // Disabling twice and enabling once must bring everything back, so SetControlsEnabled keeps a
    // plain on/off state, not a nesting count.
    void setControlsEnabledSetsNoCount() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        const std::initializer_list<QWidget*> commands{w.ButtonTestiraj, w.ButtonArhiviraj, w.ButtonPovrat,
                                                       w.ButtonZatvori, w.CheckBox1, w.SpeedButton4};
        w.SetControlsEnabled(false);
        w.SetControlsEnabled(false);
        for (QWidget* control : commands) QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        // SpeedButton1 is hidden rather than disabled. The fields and the window stay enabled, so
        // the location can still be typed.
        QVERIFY(w.SpeedButton1->isHidden());
        QVERIFY(w.Edit1->isEnabled() && w.Edit2->isEnabled() && w.Memo->isEnabled() && w.isEnabled());
        w.SetControlsEnabled(true);
        for (QWidget* control : commands) QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QVERIFY(w.SpeedButton1->isVisible());
    }

    void tabRingIdleAndBusy() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // Presses Tab `steps` times on whatever holds the focus and records the focus after each
        // press. Adding ShiftModifier walks the ring backwards.
        const auto ring = [&](int steps, Qt::KeyboardModifiers modifiers) {
            QList<QWidget*> seen;
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
                seen << QApplication::focusWidget();
            }
            return seen;
        };
        // Seven presses return to Edit1, so the idle ring has seven stops. CheckBox1 and both tool
        // buttons are never among them.
        QCOMPARE(ring(7, Qt::NoModifier), (QList<QWidget*>{w.Edit2, w.ButtonTestiraj, w.ButtonArhiviraj, w.ButtonPovrat,
                                                         w.Memo, w.ButtonZatvori, w.Edit1}));
        // Shift+Tab from Edit1 wraps round to the last stop, ButtonZatvori.
        QCOMPARE(ring(1, Qt::ShiftModifier), (QList<QWidget*>{w.ButtonZatvori}));
        // Putting the focus back on Edit1 makes the busy ring start from a known place.
        w.Edit1->setFocus();

        w.EnterBusyState();
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // While busy, the disabled commands drop out of the ring, leaving Edit2, Memo and Edit1.
        QCOMPARE(ring(3, Qt::NoModifier), (QList<QWidget*>{w.Edit2, w.Memo, w.Edit1}));
        QCOMPARE(ring(1, Qt::ShiftModifier), (QList<QWidget*>{w.Memo}));
        w.Edit1->setFocus();
        QTest::keyClicks(w.Edit1, QStringLiteral("/srv/db.fdb"));
        // The archive name still follows typing during a busy state.
        QCOMPARE(w.Edit2->text(), QStringLiteral("/srv/db.gbk"));

        w.EnterBusyState();  // twice in, once out: the pointer is back all the same
        w.LeaveBusyState();
        // After two entries and one leave there is no override cursor left, so leaving clears it
        // entirely. The commands come back enabled at the same time.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w.ButtonZatvori->isEnabled());
    }

    void logPaneLines() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // Lines reach the pane within a redraw interval while events run.
        w.AppendLogLine("");
        // An empty document already shows as an empty string, so the first empty line is only seen
        // once "prvi" follows it as "\nprvi".
        QCOMPARE(w.Memo->toPlainText(), QString());
        w.AppendLogLine("prvi");
        // QTRY_COMPARE keeps processing events until the text matches or its timeout passes,
        // because appended lines need not be in the pane at once.
        QTRY_COMPARE(w.Memo->toPlainText(), QStringLiteral("\nprvi"));  // the empty line stays a line
        w.AppendLogLine("");
        w.AppendLogLine("čćžšđ");
        QTRY_COMPARE(w.Memo->toPlainText(), QStringLiteral("\nprvi\n\nčćžšđ"));
        // Each append is one block: empty, "prvi", empty, "čćžšđ".
        QTRY_COMPARE(w.Memo->blockCount(), 4);

        w.ClearLog();
        // ClearLog empties the pane at once, without needing events.
        QCOMPARE(w.Memo->toPlainText(), QString());
        w.AppendLogLine("poslije");
        // After a clear, the next line starts the pane with no leading newline.
        QTRY_COMPARE(w.Memo->toPlainText(), QStringLiteral("poslije"));
        w.ClearLog();
        w.AppendLogLine("");
        w.AppendLogLine("x");
        // "" followed by "x" gives two blocks, "\nx": an empty first line counts once something
        // follows it.
        QTRY_COMPARE(w.Memo->blockCount(), 2);

        // The newest line is in view: the caret at the end, the pane scrolled down.
        for (int i = 0; i < 300; ++i) w.AppendLogLine("red " + std::to_string(i));
        // Three hundred lines overflow the 385-pixel-high pane, so the scroll bar must leave 0
        // once the pane catches up.
        QTRY_VERIFY(w.Memo->verticalScrollBar()->value() > 0);
        QVERIFY(w.Memo->textCursor().atEnd());
        const QRect caret = w.Memo->cursorRect();
        // The caret's rectangle fits within the viewport's height, so the newest line is visible.
        QVERIFY(caret.top() >= 0 && caret.bottom() <= w.Memo->viewport()->height());
    }

    void logPaneStaysLinear() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // The second run is ten times longer. If each append cost more as the log grew, the
        // per-line time would rise. The bound is large < 3·small + 20 µs, so with small at 5 µs,
        // large must stay under 35 µs.
        const double small = MicrosecondsPerLine(w, 20000);
        const double large = MicrosecondsPerLine(w, 200000);
        // The final count confirms that all 200,000 lines arrived. MicrosecondsPerLine cleared the
        // earlier 20,000 first.
        QTRY_COMPARE(w.Memo->blockCount(), 200000);
        qInfo("log pane: %.1f us per line over 20,000 lines, %.1f us per line over 200,000 lines", small, large);
        QVERIFY2(large < 3 * small + 20, "appending slows down as the log grows");
        QVERIFY2(large < 1000, "drawing after every line");
    }

    // A dot is added after a letter (including non-ASCII), a digit, a slash or a colon. Text
    // ending in . ! ) " , - a space or a newline is returned unchanged, as is empty text. '-', '.'
    // and '/' are neighbours in ASCII, so both edges around the dot are tried.
    void errorDisplayText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Server Name Missing" << "Server Name Missing.";
        QTest::newRow("digit") << "error 335544344" << "error 335544344.";
        QTest::newRow("slash, just above the dot") << "C:/data/" << "C:/data/.";
        QTest::newRow("colon") << "reason:" << "reason:.";
        QTest::newRow("non-ASCII letter") << "Nije uspjelo: ž" << "Nije uspjelo: ž.";
        QTest::newRow("dot itself") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Baza ne postoji!" << "Baza ne postoji!";
        QTest::newRow("parenthesis") << "failed (code 5)" << "failed (code 5)";
        QTest::newRow("quote") << "request to host \"vm\"" << "request to host \"vm\"";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("hyphen, just below the dot") << "a-" << "a-";
        QTest::newRow("space") << "trailing " << "trailing ";
        QTest::newRow("line end") << "line\n" << "line\n";
        QTest::newRow("empty") << "" << "";
    }

    void errorDisplayText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // ErrorDisplayText is a free function, so these rows need no window.
        QCOMPARE(ErrorDisplayText(text), shown);
    }

    void errorAndRefusalBoxes() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // While it lives, the answerer records the title, icon, text and button captions of each
        // message box. The three steps below each raise one box.
        ModalBoxAnswerer answerer;
        // A handler's error: shown, and the window goes on.
        QVERIFY(!w.RunHandler([] { throw Error("connection rejected by remote interface"); }));
        // A refusal: the test action with no database.
        QTest::mouseClick(w.ButtonTestiraj, Qt::LeftButton);
        // An error that escapes every handler reaches the application's delivery.
        Thrower thrower;
        // QEvent::User falls in the user range, so delivery ends in Thrower::customEvent.
        // sendEvent delivers synchronously through the application.
        QEvent custom(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &custom);

        // Exactly three boxes, in order: the handler's error, the refusal, then the unguarded
        // error.
        QCOMPARE(answerer.Seen().size(), size_t(3));
        const auto& error = answerer.Seen()[0];
        QCOMPARE(error.title, QStringLiteral("Kalvetor"));
        QCOMPARE(error.icon, QMessageBox::Critical);
        // The handler's text ends in a letter, so it gains a final dot under ErrorDisplayText's
        // rule.
        QCOMPARE(error.text, QStringLiteral("connection rejected by remote interface."));
        QCOMPARE(error.buttons, QStringList{QStringLiteral("OK")});
        const auto& refusal = answerer.Seen()[1];
        QCOMPARE(refusal.title, QStringLiteral("Kalvetor"));
        QCOMPARE(refusal.icon, QMessageBox::NoIcon);
        // The refusal ends in '!', so no dot is added, and unlike the errors it carries no icon.
        QCOMPARE(refusal.text, QStringLiteral("Baza ne postoji!"));
        QCOMPARE(refusal.buttons, QStringList{QStringLiteral("OK")});
        // Once the refusal box is closed, the focus is back in Edit1.
        QCOMPARE(w.focusWidget(), w.Edit1);
        QCOMPARE(answerer.Seen()[2].icon, QMessageBox::Critical);
        QCOMPARE(answerer.Seen()[2].text, QStringLiteral("Neuhvaćena greška."));
        // The window is still shown after the unguarded error, so that delivery did not end the
        // program.
        QVERIFY(w.isVisible());
    }

    void busyStateLeavesTheFocusWhereItWas() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // The log pane's colour must not change when the busy state disables the focused command.
        const QColor memoBefore = BaseOf(w.Memo);
        for (QWidget* control : QList<QWidget*>{w.ButtonPovrat, w.ButtonZatvori, w.CheckBox1}) {
            control->setFocus();
            QCOMPARE(w.focusWidget(), control);
            w.EnterBusyState();
            QCOMPARE(BaseOf(w.Memo), memoBefore);  // Qt did not hand the focus on to the log pane
            // Edit1 had the focus at start and lost it, so it must be white here, not grey.
            QCOMPARE(BaseOf(w.Edit1), QColor(255, 255, 255));
            QTest::keyClick(&w, Qt::Key_F2);  // keys still reach the window, and do nothing
            w.LeaveBusyState();
            // After leaving the busy state, the focus returns to the same control, even though it
            // was disabled in between.
            QCOMPARE(w.focusWidget(), control);
        }
    }

    void refusalBoxIsCentredOnTheScreen() {
        StartedProgram program = StartProgram();
        // Away from the middle, so that a box centred on the window would show it.
        program._FMain->move(0, 0);
        // QTRY_COMPARE waits, because a move may be applied later by the platform.
        QTRY_COMPARE(program._FMain->pos(), QPoint(0, 0));
        QPoint boxCentre;
        // ShowRefusal blocks in the box's own event loop. A timer firing every 5 ms finds the box,
        // records its centre and clicks its first button so that the call returns.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Ticks before the box is shown, or after it has gone, do nothing.
            if (!box || !box->isVisible()) return;
            boxCentre = box->geometry().center();
            box->buttons().first()->click();
        });
        poll.start(5);
        program._FMain->ShowRefusal("Baza ne postoji!");
        // The box is measured against the primary screen's available area, not against the window
        // moved to (0, 0), with a Manhattan tolerance of 2.
        const QPoint off = boxCentre - QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(off.x()).arg(off.y())));
    }

    void missingClientLibraryEndsTheStartUp() {
        // This path is put into KALVETOR_FBCLIENT before start-up, and the error box's text must
        // contain it.
        const QByteArray missing = "/nonexistent/libfbclient-missing.so";
        qputenv("KALVETOR_FBCLIENT", missing);
        ModalBoxAnswerer answerer;
        bool windowShown = false;
        QTimer watch;
        // Every millisecond during start-up, the timer scans the top-level widgets. Any visible
        // main window sets the flag.
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<T_FMain*>(top) && top->isVisible()) windowShown = true;
        });
        watch.start(1);
        // StartKalvetor is called directly, because StartProgram would wait for a window that
        // never appears.
        StartedProgram program = StartKalvetor({QStringLiteral("kalvetor"), QStringLiteral("/srv/db.fdb")});
        // The variable is removed straight away, so later tests start without it.
        qunsetenv("KALVETOR_FBCLIENT");

        QCOMPARE(program.exitCode, 1);
        // When the client library cannot be loaded, neither a main window nor DMPodaci is left.
        QVERIFY(!program._FMain);
        QVERIFY(!program.DMPodaci);
        QVERIFY(!windowShown);
        QCOMPARE(answerer.Seen().size(), size_t(1));
        QCOMPARE(answerer.Seen()[0].icon, QMessageBox::Critical);
        QCOMPARE(answerer.Seen()[0].title, QStringLiteral("Kalvetor"));
        QVERIFY2(answerer.Seen()[0].text.contains(QString::fromLatin1(missing)), qPrintable(answerer.Seen()[0].text));
    }

    void closeWaitsForTheRunningHandler() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        bool shownAfterCloseRequest = false;
        // The lambda runs inside the window's handler wrapper, so the close requested during it
        // has to wait.
        w.RunHandler([&] {
            w.EnterBusyState();
            // The title bar's close box, while the action lets events through.
            QCoreApplication::postEvent(w.windowHandle(), new QCloseEvent);
            w.ProcessEvents();
            shownAfterCloseRequest = w.isVisible();
            w.LeaveBusyState();
        });
        QVERIFY(shownAfterCloseRequest);
        // Once RunHandler returns, the held-back close has taken effect and the window is hidden.
        QVERIFY(!w.isVisible());
    }

    void closeButtonCloses() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        QTest::mouseClick(w.ButtonZatvori, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
};

int main(int argc, char* argv[]) {
    // The application object must exist before any widget. Using KalvetorApplication puts its
    // event delivery in force, which errorAndRefusalBoxes relies on.
    kalvetor::KalvetorApplication application(argc, argv);
    MainWindowTest test;
    // qExec runs each private slot in turn, with each _data slot feeding its test and cleanup
    // after each.
    return QTest::qExec(&test, argc, argv);
}

#include "MainWindowTest.moc"
