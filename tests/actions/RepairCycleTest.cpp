// SPDX-License-Identifier: MIT
// Test, archive and restore through the real window against the local server:
// the whole cycle, the archive that survives an incomplete restore, the
// refusals, and the server's own words when it cannot do the work.
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "../app/WindowFixture.h"
#include "FileNames.h"
#include "FileServices.h"
#include "Gauge.h"
#include "GlyphButton.h"
#include "ModalBoxes.h"
#include "TestServer.h"

namespace kalvetor {
namespace {

using testing::ModalBoxAnswerer;
using testing::ServerFolder;

// A small shop: a few thousand rows, a foreign key, two inactive indexes.
const char* const kShop = R"(
create table kupac (id integer not null primary key, naziv varchar(40) not null);
create table racun (id integer not null primary key,
                    kupac_id integer not null references kupac (id), iznos numeric(12,2));
create index kupac_naziv on kupac (naziv);
create index racun_iznos on racun (iznos);
commit;
set term ^;
execute block as declare i integer = 1; begin
  while (i <= 500) do begin insert into kupac values (:i, 'Kupac ' || :i); i = i + 1; end
  i = 1;
  while (i <= 5000) do begin insert into racun values (:i, mod(:i, 500) + 1, :i * 0.5); i = i + 1; end
end^
set term ;^
commit;
alter index kupac_naziv inactive;
alter index racun_iznos inactive;
)";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

QStringList LogLines(const T_FMain& window) { return window.Memo->toPlainText().split('\n'); }

// The controls of the idle state are back and the hourglass is gone.
void ExpectIdle(const T_FMain& window) {
    EXPECT_TRUE(window.ButtonTestiraj->isEnabled());
    EXPECT_TRUE(window.ButtonArhiviraj->isEnabled());
    EXPECT_TRUE(window.ButtonPovrat->isEnabled());
    EXPECT_TRUE(window.ButtonZatvori->isEnabled());
    EXPECT_TRUE(window.CheckBox1->isEnabled());
    EXPECT_FALSE(window.SpeedButton1->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class RepairCycle : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = folder_.File("shop.fdb");
        archive_ = folder_.File("shop.gbk");
        testing::CreateDatabase(database_, kShop);
    }

    StartedProgram Open(const std::string& location) {
        StartedProgram program = testing::StartProgram();
        program._FMain->Edit1->setText(QString::fromLocal8Bit(location.c_str()));
        return program;
    }

    std::string Count(const std::string& table) {
        return testing::QueryIsql(database_, "select count(*) from " + table + ";");
    }

    // Safety copies in the folder: the database name with a dated suffix.
    std::vector<std::string> SafetyCopies() const {
        std::vector<std::string> copies;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("shop-", 0) == 0) copies.push_back(entry.path().string());
        }
        return copies;
    }

    ServerFolder folder_;
    std::string database_;
    std::string archive_;
};

TEST_F(RepairCycle, TestArchiveRestoreRoundTrip) {
    StartedProgram program = Open(database_);
    T_FMain& window = *program._FMain;
    ASSERT_TRUE(window.CheckBox1->isChecked());
    const std::string original = ReadAll(database_);
    ModalBoxAnswerer boxes;

    // Test, with the safety copy.
    const std::time_t before = std::time(nullptr);
    window.ButtonTestiraj->click();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    const std::vector<std::string> copies = SafetyCopies();
    ASSERT_EQ(copies.size(), 1u);
    bool named = false;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        named = named || copies[0] == SafetyCopyName(database_, local);
    }
    EXPECT_TRUE(named) << copies[0];
    EXPECT_TRUE(ReadAll(copies[0]) == original) << "the safety copy differs from the database";
    QStringList lines = LogLines(window);
    EXPECT_EQ(lines.first(), "KOPIRANJE BAZE...");
    EXPECT_EQ(lines.last(), "");
    EXPECT_TRUE(window.Label4->isHidden());
    EXPECT_TRUE(window.PBar2->isHidden());
    EXPECT_EQ(window.PBar2->Progress(), 100);
    EXPECT_EQ(window.focusWidget(), window.ButtonArhiviraj);
    ExpectIdle(window);

    // Archive.
    window.ButtonArhiviraj->click();
    ASSERT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_TRUE(FileExists(archive_));
    lines = LogLines(window);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().startsWith("gbak:")) << lines.first().toStdString();
    EXPECT_EQ(lines.last(), "");
    EXPECT_NE(lines[lines.size() - 2], "") << "the report ends with exactly one empty line";
    EXPECT_EQ(window.focusWidget(), window.ButtonPovrat);
    ExpectIdle(window);

    // Rows lost after the archive come back with the restore.
    testing::RunIsql(database_, "delete from racun where id > 100; commit;");
    ASSERT_EQ(Count("racun"), "100");
    window.ButtonPovrat->click();
    ASSERT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_EQ(Count("racun"), "5000");
    EXPECT_EQ(Count("kupac"), "500");
    EXPECT_FALSE(FileExists(archive_));
    lines = LogLines(window);
    EXPECT_EQ(lines.last(), "");
    EXPECT_TRUE(lines.join('\n').contains("finishing, closing, and going home"));
    EXPECT_EQ(window.focusWidget(), window.ButtonPovrat);
    ExpectIdle(window);

    // The archive is gone, so a second restore is refused.
    window.ButtonPovrat->click();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, "Arhiva ne postoji!");
    EXPECT_EQ(boxes.Seen()[0].title, "Kalvetor");
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(boxes.Seen()[0].buttons, QStringList{"OK"});
    EXPECT_EQ(window.focusWidget(), window.Edit2);
}

TEST_F(RepairCycle, TestWithoutSafetyCopyWritesNoFile) {
    StartedProgram program = Open(database_);
    T_FMain& window = *program._FMain;
    window.CheckBox1->setChecked(false);
    ModalBoxAnswerer boxes;
    window.ButtonTestiraj->click();
    ASSERT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_TRUE(SafetyCopies().empty());
    // A healthy database gives no report lines: only the closing empty line.
    EXPECT_EQ(LogLines(window), QStringList{""});
    EXPECT_TRUE(window.Label4->isHidden());
    EXPECT_EQ(window.focusWidget(), window.ButtonArhiviraj);
}

TEST_F(RepairCycle, IncompleteRestoreKeepsTheArchive) {
    StartedProgram program = Open(database_);
    T_FMain& window = *program._FMain;
    ModalBoxAnswerer boxes;
    window.ButtonArhiviraj->click();
    ASSERT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    const std::string whole = ReadAll(archive_);
    const std::string cut = whole.substr(0, whole.size() / 2);
    WriteAll(archive_, cut);

    window.ButtonPovrat->click();
    // Mostly the server ends such a restore's output with no error status and
    // the tool reports the restore as unfinished; now and then the server
    // drops the connection instead and its own words are shown.
    ASSERT_EQ(boxes.Seen().size(), 1u);
    const QString shown = boxes.Seen()[0].text;
    EXPECT_TRUE(shown == QString::fromUtf8("Povrat baze nije dovršen! Arhiva nije obrisana.") ||
                shown.contains("connection"))
        << shown.toStdString();
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(ReadAll(archive_) == cut) << "the archive must stay as it was";
    EXPECT_FALSE(LogLines(window).join('\n').contains("finishing, closing, and going home"));
    EXPECT_EQ(window.focusWidget(), window.ButtonPovrat);
    ExpectIdle(window);
}

enum class Action { Test, Archive, Restore };

GlyphButton* ButtonOf(T_FMain& window, Action action) {
    switch (action) {
    case Action::Test: return window.ButtonTestiraj;
    case Action::Archive: return window.ButtonArhiviraj;
    case Action::Restore: return window.ButtonPovrat;
    }
    return nullptr;
}

// Refusals leave everything as it was: the log pane, the old archive, no copy.
TEST_F(RepairCycle, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        Action action;
        bool databaseThere;
        bool archiveThere;
        bool held;
        const char* refusal;
        bool focusOnArchiveName;
    };
    const Case cases[] = {
        {"test, no database", Action::Test, false, true, false, "Baza ne postoji!", false},
        {"archive, no database", Action::Archive, false, true, false, "Baza ne postoji!", false},
        {"restore, no database", Action::Restore, false, false, false, "Baza ne postoji!", false},
        {"restore, no archive", Action::Restore, true, false, false, "Arhiva ne postoji!", true},
        {"test, in use", Action::Test, true, true, true, "Netko koristi bazu!", false},
        {"archive, in use", Action::Archive, true, true, true, "Netko koristi bazu!", false},
        {"restore, in use", Action::Restore, true, true, true, "Netko koristi bazu!", false},
    };
    StartedProgram program = testing::StartProgram();
    T_FMain& window = *program._FMain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string location = c.databaseThere ? database_ : folder_.File("missing.fdb");
        const std::string archive = ArchiveFileName(location);
        if (c.archiveThere) WriteAll(archive, "an earlier archive");
        window.Edit1->setText(QString::fromLocal8Bit(location.c_str()));
        window.ClearLog();
        window.AppendLogLine("an earlier line");
        window.FlushLog();
        window.ButtonZatvori->setFocus();
        std::optional<testing::HeldConnection> held;
        if (c.held) held.emplace(database_);

        ModalBoxAnswerer boxes;
        ButtonOf(window, c.action)->click();
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, c.refusal);
        EXPECT_EQ(window.focusWidget(), c.focusOnArchiveName ? window.Edit2 : window.Edit1);
        EXPECT_EQ(LogLines(window), QStringList{"an earlier line"});
        if (c.archiveThere) {
            EXPECT_EQ(ReadAll(archive), "an earlier archive");
        }
        EXPECT_TRUE(SafetyCopies().empty());
        ExpectIdle(window);
        std::filesystem::remove(archive);
    }
}

// The index button through the window: the shop's two inactive indexes come
// back, and the focus stays where it was.
TEST_F(RepairCycle, IndexButtonActivatesThroughTheWindow) {
    StartedProgram program = Open(database_);
    T_FMain& window = *program._FMain;
    window.ButtonPovrat->setFocus();
    ModalBoxAnswerer boxes;
    window.SpeedButton4->click();
    ASSERT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_EQ(LogLines(window), (QStringList{"Broj neaktivnih indexa: 2", "", "SVI INDEXI SU AKTIVIRANI!"}));
    EXPECT_EQ(testing::QueryIsql(database_,
                                 "select count(*) from rdb$indices where rdb$index_inactive = 1;"),
              "0");
    EXPECT_EQ(window.focusWidget(), window.ButtonPovrat);
    ExpectIdle(window);
}

// F1 in the location box runs the test and then browses; a close request
// that arrives during the safety copy ends the program after the test, and
// the browse dialog does not open on the closed window.
TEST_F(RepairCycle, CloseDuringF1TestOpensNoBrowseDialog) {
    StartedProgram program = Open(database_);
    T_FMain& window = *program._FMain;
    window.Edit1->setFocus();
    ModalBoxAnswerer boxes;
    testing::FileDialogAnswerer dialogs;
    bool visibleDuringTheTest = false;
    QTimer::singleShot(0, &window, [&] {
        // The title bar's close box, while the copy lets events through.
        QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
        QCoreApplication::sendPostedEvents();
        visibleDuringTheTest = window.isVisible();
    });
    QTest::keyClick(window.Edit1, Qt::Key_F1);
    EXPECT_TRUE(visibleDuringTheTest);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_EQ(SafetyCopies().size(), 1u);
    EXPECT_EQ(LogLines(window).first(), "KOPIRANJE BAZE...");
}

// A database named like its own archive: the archive action would delete it
// and the restore would write over it.
TEST_F(RepairCycle, ArchiveNamedLikeTheDatabaseIsRefused) {
    const std::string location = folder_.File("shop.gbk");
    WriteAll(location, ReadAll(database_));
    StartedProgram program = Open(location);
    T_FMain& window = *program._FMain;
    ASSERT_EQ(window.Edit2->text(), window.Edit1->text());
    for (GlyphButton* button : {window.ButtonArhiviraj, window.ButtonPovrat}) {
        ModalBoxAnswerer boxes;
        button->click();
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, "Arhiva i baza su ista datoteka!");
        EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(window.focusWidget(), window.Edit1);
        EXPECT_TRUE(ReadAll(location) == ReadAll(database_)) << "the database must stay whole";
    }
}

// The server's own folder is not the tool's: a relative location reaches it
// made absolute, so that the archive lands beside the database that was checked.
TEST_F(RepairCycle, RelativeLocationIsTheFileBesideTheTool) {
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    StartedProgram program = Open("shop.fdb");
    T_FMain& window = *program._FMain;
    ModalBoxAnswerer boxes;
    window.ButtonArhiviraj->click();
    window.ButtonPovrat->click();
    ASSERT_EQ(chdir(here.c_str()), 0);
    EXPECT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    EXPECT_TRUE(window.Memo->toPlainText().contains("finishing, closing, and going home"));
    EXPECT_FALSE(FileExists(archive_)) << "the restore deletes the archive it read";
    EXPECT_EQ(Count("racun"), "5000");
}

// A location in UNC form whose server does not exist: on this platform a
// file may carry backslashes in its name, so the refusal checks pass.
TEST_F(RepairCycle, UnreachableServerShowsItsWordsAfterTheCleanUp) {
    struct Case {
        const char* what;
        Action action;
        const char* focus;  // objectName of the control that has the focus after
    };
    const Case cases[] = {
        {"test", Action::Test, "ButtonArhiviraj"},
        {"archive", Action::Archive, "ButtonPovrat"},
        {"restore", Action::Restore, "ButtonPovrat"},
    };
    const std::string here = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    const std::string location = R"(\\nohost.invalid\D\shop.fdb)";
    WriteAll(location, ReadAll(database_));
    StartedProgram program = Open(location);
    T_FMain& window = *program._FMain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(ArchiveFileName(location), "an archive that must stay");
        ModalBoxAnswerer boxes;
        ButtonOf(window, c.action)->click();
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_TRUE(boxes.Seen()[0].text.contains(
            "Unable to complete network request to host \"nohost.invalid\""))
            << boxes.Seen()[0].text.toStdString();
        EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
        ASSERT_NE(window.focusWidget(), nullptr);
        EXPECT_EQ(window.focusWidget()->objectName(), c.focus);
        ExpectIdle(window);
        if (c.action == Action::Restore) {
            EXPECT_EQ(ReadAll(ArchiveFileName(location)), "an archive that must stay");
        }
    }
    // The test made its complete safety copy before it met the server.
    bool copied = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(R"(\\nohost.invalid\D\shop-)", 0) == 0)
            copied = ReadAll(entry.path().string()) == ReadAll(location);
    }
    EXPECT_TRUE(copied);
    ASSERT_EQ(chdir(here.c_str()), 0);
}

TEST_F(RepairCycle, WrongPasswordBringsTheServersWordsNotThePassword) {
    const std::string rightPassword = testing::SysdbaPassword();
    const char* wrong = "Wr0ng-Pa55word-7731";
    setenv("ISC_PASSWORD", wrong, 1);
    StartedProgram program = Open(database_);
    setenv("ISC_PASSWORD", rightPassword.c_str(), 1);
    T_FMain& window = *program._FMain;
    ModalBoxAnswerer boxes;
    window.ButtonArhiviraj->click();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    const QString text = boxes.Seen()[0].text;
    EXPECT_TRUE(text.contains("password")) << text.toStdString();
    EXPECT_FALSE(text.contains(wrong));
    EXPECT_FALSE(window.Memo->toPlainText().contains(wrong));
    EXPECT_EQ(window.focusWidget(), window.ButtonPovrat);
    ExpectIdle(window);
}

TEST_F(RepairCycle, FileTheServerCannotOpen) {
    const std::string junk = folder_.File("junk.fdb");
    WriteAll(junk, "not a database");
    StartedProgram program = Open(junk);
    T_FMain& window = *program._FMain;
    window.CheckBox1->setChecked(false);
    ModalBoxAnswerer boxes;
    window.ButtonTestiraj->click();
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(boxes.Seen()[0].text.contains("junk.fdb")) << boxes.Seen()[0].text.toStdString();
    EXPECT_EQ(window.focusWidget(), window.ButtonArhiviraj);
    ExpectIdle(window);
    EXPECT_EQ(ReadAll(junk), "not a database");
}

}  // namespace
}  // namespace kalvetor
