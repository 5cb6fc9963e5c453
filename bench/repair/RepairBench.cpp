// SPDX-License-Identifier: MIT
// Archive and restore through the window's own handlers (offscreen, log pane
// filled) against gbak through the same Services Manager, alternately; then
// the cost per line of the log pane for 20,000 and for 200,000 lines.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Application.h"
#include "FileServices.h"
#include "GlyphButton.h"
#include "LocationTranslation.h"
#include "_FormMain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts a copy. An odd count gives the middle value and an even count the mean of the two middle
// ones, so {3, 1, 2, 4} gives 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Any nonzero status ends the whole run with exit status 1.
void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Blocks of the pane's document, that is, its lines.
int LogLineCount(const kalvetor::T_FMain& window) { return window.Memo->document()->blockCount(); }

// Appends `lines` typical report lines the way the archive loop does: one
// line, then the window's pending events.
double SecondsPerLogLine(kalvetor::T_FMain& window, int lines) {
    // Starts from an empty pane and leaves it empty afterwards.
    window.ClearLog();
    const double total = Seconds([&] {
        for (int i = 0; i < lines; ++i) {
            // The table number repeats every 5000 lines.
            window.AppendLogLine("gbak:    writing data for table TABLE_" + std::to_string(i % 5000));
            window.ProcessEvents();
        }
    });
    window.ClearLog();
    // The mean per line includes the ProcessEvents call.
    return total / lines;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE ROUNDS\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const int rounds = std::atoi(argv[2]);
    // The text after the last dot is replaced, so /data/x.fdb gives /data/x.gbk. A path with no
    // dot keeps all of it and gains .gbk.
    const std::string archive = database.substr(0, database.rfind('.')) + ".gbk";
    const std::string service = " -se " + kalvetor::LocalComputerName() + ":service_mgr ";

    kalvetor::KalvetorApplication application(argc, argv);
    kalvetor::StartedProgram program = kalvetor::StartKalvetor({"kalvetor"});
    if (!program._FMain) return 1;
    kalvetor::T_FMain& window = *program._FMain;
    // Goes in as local 8-bit text, the encoding ActionHost reads back.
    window.Edit1->setText(QString::fromLocal8Bit(database.c_str()));

    std::vector<double> toolArchive, toolRestore, gbakArchive, gbakRestore;
    int archiveLines = 0, restoreLines = 0;
    for (int round = 1; round <= rounds; ++round) {
        toolArchive.push_back(Seconds([&] { window.ButtonArhiviraj->click(); }));
        archiveLines = LogLineCount(window);
        if (!kalvetor::FileExists(archive)) return std::fprintf(stderr, "no archive\n"), 1;
        toolRestore.push_back(Seconds([&] { window.ButtonPovrat->click(); }));
        restoreLines = LogLineCount(window);
        // The round expects the restore to leave no archive file behind.
        if (kalvetor::FileExists(archive)) return std::fprintf(stderr, "archive kept\n"), 1;

        gbakArchive.push_back(Seconds([&] {
            // The report is discarded, so only the time counts.
            Shell("gbak -b -v" + service + database + " " + archive + " >/dev/null 2>&1");
        }));
        gbakRestore.push_back(Seconds([&] {
            Shell("gbak -c -rep -v" + service + archive + " " + database + " >/dev/null 2>&1");
        }));
        // Removes gbak's archive so the next round starts as this one did.
        kalvetor::DeleteFile(archive);
        std::printf("round %d: tool archive %.2f s, restore %.2f s; gbak archive %.2f s, restore %.2f s\n",
                    round, toolArchive.back(), toolRestore.back(), gbakArchive.back(), gbakRestore.back());
        std::fflush(stdout);
    }

    const double a = Median(toolArchive), ga = Median(gbakArchive);
    const double r = Median(toolRestore), gr = Median(gbakRestore);
    std::printf("\nlog pane lines: archive %d, restore %d\n", archiveLines, restoreLines);
    std::printf("archive: tool median %.3f s, gbak median %.3f s, ratio %.3f (goal <= 1.05)\n", a, ga, a / ga);
    std::printf("restore: tool median %.3f s, gbak median %.3f s, ratio %.3f (goal <= 1.05)\n", r, gr, r / gr);

    // If the cost per line stays flat as the pane grows, the ratio stays near 1.
    const double small = SecondsPerLogLine(window, 20000);
    const double large = SecondsPerLogLine(window, 200000);
    std::printf("log pane: %.2f us per line for 20,000 lines, %.2f us for 200,000, ratio %.3f (goal <= 1.5)\n",
                small * 1e6, large * 1e6, large / small);
    return 0;
}
