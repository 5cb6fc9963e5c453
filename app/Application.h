// SPDX-License-Identifier: MIT
// Start-up and end of the program, and the message boxes that it shows on its
// own: the default error display, the refusal box and the fatal start-up box.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "DataModulePodaci.h"
#include "_FormMain.h"

namespace kalvetor {

// The whole program: returns its exit code.
int RunKalvetor(int argc, char* argv[]);

// An application whose event delivery shows an error that escaped every
// handler instead of letting it end the program.
class KalvetorApplication : public QApplication {
public:
    KalvetorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the start-up leaves running. The profile is destroyed before the window.
struct StartedProgram {
    int exitCode = 0;                    // 1 when the start-up failed
    std::unique_ptr<T_FMain> _FMain;     // shown; null when the start-up failed
    std::unique_ptr<TDMPodaci> DMPodaci;
};

// Start-up up to the event loop: the title, the window, the profile, showing
// the window. `arguments` is the command line, the program's name first. A
// profile that cannot be made ends it with the fatal box and exit code 1,
// the window never shown.
StartedProgram StartKalvetor(const QStringList& arguments);

// The text of the default error display: a "." is added when the last
// character comes after "." in character code order.
QString ErrorDisplayText(const QString& text);

// Every box below is application-modal, centred on the screen and titled
// "Kalvetor", with one OK button.
// The default error display: the error icon.
void ShowErrorBox(const QString& text);
// The refusal box: no icon.
void ShowRefusalBox(const QString& text);
// The box that ends a failed start-up: the error display's look.
void ShowFatalErrorBox(const QString& text);

// The one guard that every event handler runs through: an error that the
// handler lets escape is shown by the default error display. False when an
// error was shown.
bool RunGuarded(const std::function<void()>& handler);

}  // namespace kalvetor
