// SPDX-License-Identifier: MIT
// When the restore deletes the archive: only after a report that gbak
// finished, with no error and no offline database after that. A stand-in
// client library plays the reports, since a real server ends an incomplete
// restore cleanly only some of the time.
#include <QLineEdit>
#include <QPlainTextEdit>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../app/WindowFixture.h"
#include "FakeFbClient.h"
#include "FileServices.h"
#include "GlyphButton.h"
#include "ModalBoxes.h"
#include "TestServer.h"

namespace kalvetor {
namespace {

using fake::LineReply;

fake::State& FakeState() {
    // dlopen of a path already loaded in the process returns that loaded copy, so dlsym here
    // reaches the library's own state.
    void* library = dlopen(KALVETOR_FAKE_FBCLIENT, RTLD_NOW);
    auto state = reinterpret_cast<decltype(&fake_fbclient_state)>(dlsym(library, "fake_fbclient_state"));
    return *state();
}

// Copies the characters as raw bytes, with no terminator.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct Case {
    const char* what;
    std::vector<std::string> report;
    bool archiveDeleted;
};

class RestoreReport : public ::testing::TestWithParam<Case> {};

TEST_P(RestoreReport, DecidesWhetherTheArchiveGoes) {
    setenv("KALVETOR_FBCLIENT", KALVETOR_FAKE_FBCLIENT, 1);
    testing::ServerFolder folder;
    const std::string database = folder.File("shop.fdb");
    const std::string archive = folder.File("shop.gbk");
    std::ofstream(database) << "database";
    std::ofstream(archive) << "archive";
    fake::State& state = FakeState();
    // The state lives in the loaded library across all cases, so each case resets it before
    // queuing its own report, one reply per line in order.
    state.Reset();
    for (const std::string& line : GetParam().report) state.replies.push_back(LineReply(line));

    StartedProgram program = testing::StartProgram();
    T_FMain& window = *program._FMain;
    window.Edit1->setText(QString::fromLocal8Bit(database.c_str()));
    testing::ModalBoxAnswerer boxes;
    window.ButtonPovrat->click();

    // The archive must be gone exactly when the case expects deletion.
    EXPECT_EQ(!FileExists(archive), GetParam().archiveDeleted);
    if (GetParam().archiveDeleted) {
        EXPECT_TRUE(boxes.Seen().empty()) << boxes.Texts().join(" | ").toStdString();
    } else {
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(boxes.Seen()[0].text, QString::fromUtf8("Povrat baze nije dovršen! Arhiva nije obrisana."));
    }
    // Every line reached the log pane, the closing empty line too, and the
    // attachment was given back before the decision.
    QStringList expected;
    for (const std::string& line : GetParam().report) expected << QString::fromStdString(line);
    expected << "";
    EXPECT_EQ(window.Memo->toPlainText().split('\n'), expected);
    EXPECT_TRUE(state.attached.empty());
    EXPECT_EQ(window.focusWidget(), window.ButtonPovrat);

    // The request names the archive before the database, both as typed.
    const fake::Call* start = nullptr;
    // The loop overwrites start on each match, so the last isc_service_start call is the one
    // checked.
    for (const fake::Call& call : state.calls)
        if (call.function == "isc_service_start") start = &call;
    ASSERT_NE(start, nullptr);
    // Each path is preceded by its size cast to one byte, so this expected buffer assumes both
    // paths are shorter than 256 bytes.
    std::vector<std::uint8_t> request = {0x02, 0x6C, 0x00, 0x30, 0x00, 0x00, 0x6B,
                                         0x05, static_cast<std::uint8_t>(archive.size()), 0x00};
    for (auto byte : Bytes(archive)) request.push_back(byte);
    request.insert(request.end(), {0x6A, static_cast<std::uint8_t>(database.size()), 0x00});
    for (auto byte : Bytes(database)) request.push_back(byte);
    EXPECT_EQ(start->bytes, request);
}

const char kFinished[] = "gbak:finishing, closing, and going home";
const char kFlags[] = "gbak:adjusting the ONLINE and FORCED WRITES flags";

// The outcomes trace the rule: "error before finishing" still deletes the archive because its
// error precedes the finish line, while "error after finishing" and "left offline" keep it
// although the finish line is present, and an empty report keeps it too.
INSTANTIATE_TEST_SUITE_P(
    Reports, RestoreReport,
    ::testing::Values(
        Case{"complete", {"gbak:opened file shop.gbk", kFinished, kFlags}, true},
        Case{"cut off in the data", {"gbak:restoring data for table RACUN", "gbak:   10000 records restored"}, false},
        Case{"no report at all", {}, false},
        Case{"error after finishing", {kFinished, "gbak: ERROR:attempt to store duplicate value"}, false},
        Case{"left offline",
             {kFinished, kFlags, "gbak:Database is not online due to failure to activate one or more indices."},
             false},
        Case{"error before finishing",
             {"gbak: ERROR:a warning that gbak got past", kFinished, kFlags}, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "cut off
        // in the data" becomes "cut_off_in_the_data".
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace kalvetor
