// SPDX-License-Identifier: MIT
// Starts the program in-process for a window test, and answers its file dialog.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <functional>

#include "Application.h"
#include "_FormMain.h"

namespace kalvetor::testing {

// The start-up as the program's entry point runs it, with `arguments` after
// the program's name; waits until the window is active.
inline StartedProgram StartProgram(const QStringList& arguments = {}) {
    StartedProgram program = StartKalvetor(QStringList{QStringLiteral("kalvetor")} + arguments);
    if (program._FMain && !QTest::qWaitForWindowActive(program._FMain.get()))
        qWarning("the main window did not become active");
    return program;
}

// While it lives, every modal file dialog that comes up is counted and handed
// to `answer`, which must close it.
class FileDialogAnswerer : public QObject {
public:
    using Answer = std::function<void(QFileDialog&)>;
    explicit FileDialogAnswerer(Answer answer = [](QFileDialog& dialog) { dialog.reject(); })
        : answer_(std::move(answer)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    int Count() const { return count_; }

private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || answering_) return;
        answering_ = true;
        ++count_;
        answer_(*dialog);
        answering_ = false;
    }

    Answer answer_;
    QTimer timer_;
    int count_ = 0;
    bool answering_ = false;
};

}  // namespace kalvetor::testing
