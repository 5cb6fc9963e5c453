// SPDX-License-Identifier: MIT
// How a location gets into the main window (command line, drops, browse) and
// the keys, with real events on the offscreen platform.
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "FileNames.h"
#include "GlyphButton.h"
#include "ModalBoxes.h"
#include "WindowFixture.h"

using namespace kalvetor;
using kalvetor::testing::FileDialogAnswerer;
using kalvetor::testing::ModalBoxAnswerer;
using kalvetor::testing::StartProgram;

namespace {

// Writes the content, one byte by default, creating or emptying the file first. QFile closes the
// file when it goes out of scope.
void Touch(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Drags `paths` from outside onto the window and drops them at `where`
// (window coordinates), the way the platform delivers a drop.
bool DropOnWindow(T_FMain& window, const QStringList& paths, QPoint where) {
    // The QMimeData outlives both events, which only point to it.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // File managers offer the names as plain text as well, which edit boxes take.
    data.setText(paths.join(QLatin1Char('\n')));
    // Both events go to the native window, whose widget dispatch picks the control under `where`,
    // as for a real drop.
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &enter);
    // A refused drag never gets its drop, so the caller's QVERIFY fails instead.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &drop);
    return true;
}

// Puts a file name into an open file dialog and confirms it with Enter. (Not
// typed key by key: the dialog's completion would crawl every folder on the way.)
void TypeAndConfirm(QFileDialog& dialog, const QString& name) {
    // Found by object name, which Qt's own widget-based dialog uses. Return then confirms the name
    // as a user would.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The names that the dialog lists in its current folder, once it has read it.
QStringList ListedNames(QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    // Waits up to 5 seconds for the folder to be read. On timeout the list stays empty and the
    // caller's comparison fails.
    if (!QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000)) return names;
    QTest::qWait(50);  // the model may still be filtering
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // Sorted so the comparison does not depend on the order in which the model lists entries.
    names.sort();
    return names;
}

QWidget* ControlNamed(T_FMain& window, const QString& name) {
    // "window" means the main window itself; any other name is looked up among its children by
    // object name.
    return name == QLatin1String("window") ? &window : window.findChild<QWidget*>(name);
}

}  // namespace

class LocationInputTest : public QObject {
    Q_OBJECT

private slots:
    // Pops every override cursor after each test, so a busy cursor left by one row cannot carry
    // over into the next.
    void cleanup() {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("location");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("capitals kept") << QStringList{R"(C:\data\db.FDB)"} << R"(C:\data\db.FDB)";
        // -b and -B are cut off the front of the argument. -B on its own, or -B followed by the
        // path as a separate argument, gives no location.
        QTest::newRow("-b prefix") << QStringList{R"(-bC:\data\db.gdb)"} << R"(C:\data\db.gdb)";
        QTest::newRow("-B prefix") << QStringList{R"(-BC:\data\db.gdb)"} << R"(C:\data\db.gdb)";
        QTest::newRow("-B alone") << QStringList{"-B"} << "";
        QTest::newRow("-B, path apart") << QStringList{"-B", R"(C:\data\db.gdb)"} << "";
        // Only those two prefixes are removed: -X stays part of the name, which still ends in
        // .fdb.
        QTest::newRow("other prefix kept") << QStringList{R"(-XC:\data\db.fdb)"} << R"(-XC:\data\db.fdb)";
        // The name must end in .fdb or .gdb. .fdbak, .fdb.bak, .txt and no extension are all
        // refused.
        QTest::newRow("longer extension") << QStringList{R"(C:\data\db.fdbak)"} << "";
        QTest::newRow("second extension") << QStringList{R"(C:\data\db.fdb.bak)"} << "";
        QTest::newRow("other extension") << QStringList{R"(C:\data\db.txt)"} << "";
        QTest::newRow("no extension") << QStringList{R"(C:\data\db)"} << "";
        QTest::newRow("first only") << QStringList{R"(C:\a.fdb)", R"(C:\b.fdb)"} << R"(C:\a.fdb)";
        // Only the first argument is looked at, even when it is refused and a later one would
        // qualify.
        QTest::newRow("first not taken, second ignored") << QStringList{"notes.txt", "/srv/b.fdb"} << "";
        QTest::newRow("local path, mixed case") << QStringList{"/srv/firma/db.Gdb"} << "/srv/firma/db.Gdb";
        // The extension must belong to the file name itself, not to a folder on the way.
        QTest::newRow("dot in a folder") << QStringList{"/srv/data.fdb/db"} << "";
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, location);
        StartedProgram program = StartProgram(arguments);
        T_FMain& w = *program._FMain;
        QCOMPARE(w.Edit1->text(), location);
        // Edit2 is expected to hold ArchiveFileName of Edit1, for the empty location as well.
        QCOMPARE(w.Edit2->text(), QString::fromStdString(ArchiveFileName(location.toStdString())));
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
    }

    void commandLineSetsBothBoxes() {
        StartedProgram program = StartProgram({R"(C:\data\db.FDB)"});
        // The extension becomes a lowercase .gbk and the rest is kept: C:\data\db.FDB becomes
        // C:\data\db.gbk.
        QCOMPARE(program._FMain->Edit2->text(), QStringLiteral(R"(C:\data\db.gbk)"));
    }

    void drops_data() {
        // /data/ is 6 characters and 246 more make 252, so appending .FDB reaches exactly 256.
        const QString longFolder = QStringLiteral("/data/") + QString(246, QLatin1Char('a'));  // 252 characters
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("dropped");
        // Each row drops onto a window started with /old/x.fdb. Where that location stays, the
        // drop was refused, while DroppedFileName records the name in every row.
        QTest::newRow("fdb on the picture") << QStringList{"/srv/db.fdb"} << "Bevel1" << "/srv/db.fdb" << "/srv/db.fdb";
        QTest::newRow("over Edit1") << QStringList{"/srv/db.GDB"} << "Edit1" << "/srv/db.GDB" << "/srv/db.GDB";
        QTest::newRow("over Edit2") << QStringList{"/srv/db.fdb"} << "Edit2" << "/srv/db.fdb" << "/srv/db.fdb";
        QTest::newRow("over the log pane") << QStringList{"/srv/db.fdb"} << "Memo" << "/srv/db.fdb" << "/srv/db.fdb";
        QTest::newRow("over a button") << QStringList{"/srv/db.fdb"} << "ButtonPovrat" << "/srv/db.fdb" << "/srv/db.fdb";
        // db.fdbak is taken on a drop though it is refused on the command line. db.fd and
        // db.fdb.bak leave the location as it was.
        QTest::newRow("four characters compared") << QStringList{"/srv/db.fdbak"} << "Bevel1" << "/srv/db.fdbak"
                                                  << "/srv/db.fdbak";
        QTest::newRow("three characters") << QStringList{"/srv/db.fd"} << "Bevel1" << "/old/x.fdb" << "/srv/db.fd";
        QTest::newRow("last extension only") << QStringList{"/srv/db.fdb.bak"} << "Bevel1" << "/old/x.fdb"
                                             << "/srv/db.fdb.bak";
        QTest::newRow("first of three") << QStringList{"/srv/a.fdb", "/srv/b.gdb", "/srv/c.fdb"} << "Memo"
                                        << "/srv/a.fdb" << "/srv/a.fdb";
        // Only the first dropped name is considered: notes.txt is refused and the .gdb after it is
        // ignored.
        QTest::newRow("first only looked at") << QStringList{"/srv/notes.txt", "/srv/b.gdb"} << "Edit1"
                                              << "/old/x.fdb" << "/srv/notes.txt";
        // The first 256 characters end in .FDB, so the cut name is taken.
        QTest::newRow("cut at 256, then taken")
            << QStringList{longFolder + ".FDB/x/notes.txt"} << "Bevel1" << longFolder + ".FDB" << longFolder + ".FDB";
        const QString past = longFolder + "bbbb/db.fdb";
        // Here 252 characters plus bbbb fill the 256, so the cut name has no extension and the
        // location is kept. DroppedFileName shows the cut.
        QTest::newRow("cut at 256, extension lost") << QStringList{past} << "Bevel1" << "/old/x.fdb" << past.left(256);
    }

    void drops() {
        QFETCH(QStringList, paths);
        QFETCH(QString, over);
        QFETCH(QString, location);
        QFETCH(QString, dropped);
        StartedProgram program = StartProgram({"/old/x.fdb"});
        T_FMain& w = *program._FMain;
        QWidget* target = ControlNamed(w, over);
        // A spot over the control and clear of the others.
        const QPoint where = over == QLatin1String("Bevel1") ? QPoint(300, 560) : target->geometry().center();
        QVERIFY(DropOnWindow(w, paths, where));
        QCOMPARE(w.DroppedFileName(), dropped);
        QCOMPARE(w.Edit1->text(), location);
        QCOMPARE(w.Edit2->text(), QString::fromStdString(ArchiveFileName(location.toStdString())));
    }

    void dropsStillTakenWhileBusy() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        // Even while busy, the window accepts a drop into Edit1.
        w.EnterBusyState();
        QVERIFY(DropOnWindow(w, {"/srv/db.fdb"}, w.Edit1->geometry().center()));
        QCOMPARE(w.Edit1->text(), QStringLiteral("/srv/db.fdb"));
        w.LeaveBusyState();
    }

    void browse() {
        // db.gdb, other.fdb, notes.txt and a folder named sub: the listing shows which of them the
        // filter lets through.
        QTemporaryDir folder;
        const QString database = folder.filePath("db.gdb");
        Touch(database);
        Touch(folder.filePath("other.fdb"));
        Touch(folder.filePath("notes.txt"));
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        StartedProgram program = StartProgram({"/old/x.fdb"});
        T_FMain& w = *program._FMain;
        // Collects every message box shown meanwhile; the test ends by requiring that none
        // appeared.
        ModalBoxAnswerer boxes;

        // Cancelled: nothing changes, the focus is in Edit1 whatever had it before.
        w.ButtonPovrat->setFocus();
        {
            QStringList listed;
            QString filter;
            // Runs once the file dialog is open: it points the dialog at the temporary folder,
            // reads the listing and filter, then cancels.
            FileDialogAnswerer answer([&](QFileDialog& dialog) {
                dialog.setDirectory(folder.path());
                listed = ListedNames(dialog);
                filter = dialog.selectedNameFilter();
                QTest::keyClick(&dialog, Qt::Key_Escape);
            });
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            QCOMPARE(answer.Count(), 1);
            // notes.txt is missing because the filter shows only .gdb and .fdb files, plus
            // folders.
            QCOMPARE(listed, (QStringList{"db.gdb", "other.fdb", "sub"}));
            QCOMPARE(filter, QStringLiteral("Baze podataka (*.gdb; *.fdb)"));
        }
        QCOMPARE(w.Edit1->text(), QStringLiteral("/old/x.fdb"));
        QCOMPARE(w.focusWidget(), w.Edit1);

        // A name of no file: Edit1 unchanged, the focus moves on to Edit2.
        {
            FileDialogAnswerer answer([&](QFileDialog& dialog) { TypeAndConfirm(dialog, folder.filePath("nema.gdb")); });
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            QCOMPARE(answer.Count(), 1);
        }
        QCOMPARE(w.Edit1->text(), QStringLiteral("/old/x.fdb"));
        // Even without a file chosen, confirming moves the focus on to Edit2.
        QCOMPARE(w.focusWidget(), w.Edit2);

        // An existing database: its full path, the archive name beside it, focus on Edit2.
        {
            FileDialogAnswerer answer([&](QFileDialog& dialog) { TypeAndConfirm(dialog, database); });
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            QCOMPARE(answer.Count(), 1);
        }
        QCOMPARE(w.Edit1->text(), database);
        // The archive name sits in the same folder: db.gdb gives db.gbk.
        QCOMPARE(w.Edit2->text(), folder.filePath("db.gbk"));
        QCOMPARE(w.focusWidget(), w.Edit2);
        // Back in the window (as the window manager hands it back), only the
        // box with the focus is grey.
        QApplication::setActiveWindow(&w);
        QCOMPARE(QApplication::focusWidget(), w.Edit2);
        QCOMPARE(w.Edit2->palette().color(QPalette::Base), QColor(225, 225, 225));
        QCOMPARE(w.Edit1->palette().color(QPalette::Base), QColor(Qt::white));

        // The next opening offers the name last confirmed.
        {
            QStringList offered;
            FileDialogAnswerer answer([&](QFileDialog& dialog) {
                // selectedFiles(), read before any choice is made, gives the name the dialog was
                // opened with.
                offered = dialog.selectedFiles();
                dialog.reject();
            });
            QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
            QCOMPARE(offered, QStringList{database});
        }
        QVERIFY(boxes.Seen().empty());
    }

    void editBoxKeysMoveTheFocus_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("to");
        // Up in Edit1 wraps round to ButtonZatvori, while Down or Enter in Edit2 goes on to
        // ButtonTestiraj.
        QTest::newRow("Up in Edit1 wraps") << "Edit1" << int(Qt::Key_Up) << false << "ButtonZatvori";
        QTest::newRow("Up in Edit2") << "Edit2" << int(Qt::Key_Up) << false << "Edit1";
        QTest::newRow("Down in Edit1") << "Edit1" << int(Qt::Key_Down) << false << "Edit2";
        QTest::newRow("Down in Edit2") << "Edit2" << int(Qt::Key_Down) << false << "ButtonTestiraj";
        QTest::newRow("Enter in Edit2") << "Edit2" << int(Qt::Key_Return) << false << "ButtonTestiraj";
        // Keypad Enter in Edit1 behaves like Down.
        QTest::newRow("keypad Enter in Edit1") << "Edit1" << int(Qt::Key_Enter) << false << "Edit2";
        // While busy, these keys send the focus to the log pane instead.
        QTest::newRow("busy: Enter in Edit2") << "Edit2" << int(Qt::Key_Return) << true << "Memo";
        QTest::newRow("busy: Up in Edit1") << "Edit1" << int(Qt::Key_Up) << true << "Memo";
        QTest::newRow("Down in the log pane") << "Memo" << int(Qt::Key_Down) << false << "Memo";
    }

    void editBoxKeysMoveTheFocus() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(bool, busy);
        QFETCH(QString, to);
        StartedProgram program = StartProgram({"/srv/db.fdb"});
        T_FMain& w = *program._FMain;
        ModalBoxAnswerer boxes;
        if (busy) w.EnterBusyState();
        ControlNamed(w, from)->setFocus();
        // Sent to the native window so the key takes the normal route to the focus widget,
        // shortcuts included.
        QTest::keyClick(w.windowHandle(), Qt::Key(key));
        QCOMPARE(w.focusWidget(), ControlNamed(w, to));
        // The keys only move the focus: both boxes keep their text and no box appears.
        QCOMPARE(w.Edit1->text(), QStringLiteral("/srv/db.fdb"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("/srv/db.gbk"));
        QVERIFY(boxes.Seen().empty());
        if (busy) w.LeaveBusyState();
    }

    // With no database every action refuses, which shows which key started which.
    void actionKeys_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("busy");
        // refusals counts the expected Baza ne postoji! boxes, one per action started. closed
        // means Esc hid the window.
        QTest::addColumn<int>("refusals");
        QTest::addColumn<bool>("closed");
        const int none = Qt::NoModifier;
        // F1 on a button runs the test alone, unlike F1 in Edit1, which browses as well.
        QTest::newRow("F1 on its button: the test only") << "ButtonTestiraj" << int(Qt::Key_F1) << none << false << 1 << false;
        QTest::newRow("F2 in the log pane") << "Memo" << int(Qt::Key_F2) << none << false << 1 << false;
        // Ctrl and Shift do not stop the function keys from acting.
        QTest::newRow("Ctrl+F2") << "ButtonPovrat" << int(Qt::Key_F2) << int(Qt::ControlModifier) << false << 1 << false;
        QTest::newRow("Shift+F3") << "ButtonZatvori" << int(Qt::Key_F3) << int(Qt::ShiftModifier) << false << 1 << false;
        QTest::newRow("F3 in Edit2") << "Edit2" << int(Qt::Key_F3) << none << false << 1 << false;
        // While busy nothing starts, and Esc does not close the window.
        QTest::newRow("busy: F2") << "Edit1" << int(Qt::Key_F2) << none << true << 0 << false;
        QTest::newRow("busy: F1 in Edit1, no browse") << "Edit1" << int(Qt::Key_F1) << none << true << 0 << false;
        QTest::newRow("busy: Esc") << "Memo" << int(Qt::Key_Escape) << none << true << 0 << false;
        QTest::newRow("Esc in Edit1") << "Edit1" << int(Qt::Key_Escape) << none << false << 0 << true;
        QTest::newRow("Esc in Edit2") << "Edit2" << int(Qt::Key_Escape) << none << false << 0 << true;
        QTest::newRow("Esc in the log pane") << "Memo" << int(Qt::Key_Escape) << none << false << 0 << true;
        QTest::newRow("Esc on a button") << "ButtonArhiviraj" << int(Qt::Key_Escape) << none << false << 0 << true;
        // Alt with a button's mnemonic letter works from any control.
        QTest::newRow("Alt+T") << "Memo" << int(Qt::Key_T) << int(Qt::AltModifier) << false << 1 << false;
        QTest::newRow("Alt+P") << "Edit1" << int(Qt::Key_P) << int(Qt::AltModifier) << false << 1 << false;
        QTest::newRow("Enter on a focused button") << "ButtonArhiviraj" << int(Qt::Key_Return) << none << false << 1 << false;
    }

    void actionKeys() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, busy);
        QFETCH(int, refusals);
        QFETCH(bool, closed);
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        ModalBoxAnswerer boxes;
        // Here only its count matters: no file dialog may open for these keys.
        FileDialogAnswerer dialogs;
        if (busy) w.EnterBusyState();
        ControlNamed(w, from)->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The mnemonic clicks a little later, as a pressed-and-released button does.
        if (refusals > 0) QTRY_COMPARE(int(boxes.Seen().size()), refusals);
        // A further 150 ms lets a late second action, or a click where none was expected, show up
        // before the final count.
        QTest::qWait(150);
        QCOMPARE(int(boxes.Seen().size()), refusals);
        for (const auto& box : boxes.Seen()) QCOMPARE(box.text, QStringLiteral("Baza ne postoji!"));
        if (refusals > 0) QCOMPARE(w.focusWidget(), w.Edit1);  // the refusal's focus
        QCOMPARE(dialogs.Count(), 0);
        QCOMPARE(w.isVisible(), !closed);
        if (busy) w.LeaveBusyState();
    }

    void f1InLocationTestsThenBrowses() {
        StartedProgram program = StartProgram();
        T_FMain& w = *program._FMain;
        ModalBoxAnswerer boxes;
        // Stays 99 until the handler runs, so a dialog that never opened fails the comparison.
        size_t boxesBeforeDialog = 99;
        QWidget* focusInDialog = nullptr;
        FileDialogAnswerer dialogs([&](QFileDialog& dialog) {
            boxesBeforeDialog = boxes.Seen().size();
            focusInDialog = w.focusWidget();
            dialog.reject();
        });
        w.Edit1->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key_F1);
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Baza ne postoji!")});
        QCOMPARE(dialogs.Count(), 1);
        // One refusal had already been shown when the dialog opened, so F1 in Edit1 tests first
        // and then browses.
        QCOMPARE(boxesBeforeDialog, size_t(1));
        // While the dialog is open the focus is in Edit1, which is therefore grey.
        QCOMPARE(focusInDialog, w.Edit1);
        QCOMPARE(w.Edit1->palette().color(QPalette::Base), QColor(225, 225, 225));
    }

    void f1WhoseTestFailsDoesNotBrowse() {
        // A file that is no database: the test gets past its checks and the
        // server side fails (no server, refused credentials or a bad file alike).
        QTemporaryDir folder;
        const QString junk = folder.filePath("junk.fdb");
        // 4096 bytes of one repeated value: a file with an accepted name but no database inside.
        Touch(junk, QByteArray(4096, '\x5a'));
        StartedProgram program = StartProgram({junk});
        T_FMain& w = *program._FMain;
        w.CheckBox1->setChecked(false);
        ModalBoxAnswerer boxes;
        FileDialogAnswerer dialogs;
        w.Edit1->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key_F1);
        // A single critical box for the failure and no file dialog, so a failed test does not go
        // on to browse.
        QCOMPARE(boxes.Seen().size(), size_t(1));
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogs.Count(), 0);
        // Afterwards the focus is on ButtonArhiviraj, the Test button is enabled again and the
        // busy cursor is gone.
        QCOMPARE(w.focusWidget(), w.ButtonArhiviraj);
        QVERIFY(w.ButtonTestiraj->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }
};

int main(int argc, char* argv[]) {
    // Constructs the program's own application class in place of the one QTEST_MAIN would create,
    // before qExec runs the private slots.
    kalvetor::KalvetorApplication application(argc, argv);
    LocationInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LocationInputTest.moc"
