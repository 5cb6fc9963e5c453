// SPDX-License-Identifier: MIT
// Start-up and end of the program, and the message boxes that it shows on its
// own: the default error display, the refusal box and the fatal start-up box.
#include "Application.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <exception>

#include "DataModulePodaci.h"
#include "_FormMain.h"

namespace kalvetor {

namespace {

const QString kTitle = QStringLiteral("Kalvetor");

// Tahoma is not a system font here; the copies that come with Wine serve.
void RegisterTahoma() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(file))) QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
}

// A message box that places itself in the middle of the screen.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // settles the box's size
        QScreen* screen = QGuiApplication::primaryScreen();
        if (QWidget* active = QApplication::activeWindow()) screen = active->screen();
        if (!screen) return;
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
};

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    CentredMessageBox box;
    box.setWindowTitle(kTitle);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace

// Shows the error being handled in the default error display; an error that
// carries no text of its own says so.
static void ShowCurrentError() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

KalvetorApplication::KalvetorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KalvetorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}

QString ErrorDisplayText(const QString& text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) return text + QLatin1Char('.');
    return text;
}

void ShowErrorBox(const QString& text) { ShowBox(QMessageBox::Critical, ErrorDisplayText(text)); }

void ShowRefusalBox(const QString& text) { ShowBox(QMessageBox::NoIcon, text); }

void ShowFatalErrorBox(const QString& text) { ShowErrorBox(text); }

bool RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}

StartedProgram StartKalvetor(const QStringList& arguments) {
    StartedProgram program;
    QGuiApplication::setApplicationName(kTitle);
    QGuiApplication::setApplicationDisplayName(kTitle);
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/kalvetor.ico")));
    RegisterTahoma();

    program._FMain = std::make_unique<T_FMain>(arguments);
    try {
        program.DMPodaci = std::make_unique<TDMPodaci>();
    } catch (const std::exception& error) {
        // Without the client library the tool can do nothing: say why and end.
        ShowFatalErrorBox(QString::fromLocal8Bit(error.what()));
        program._FMain.reset();
        program.exitCode = 1;
        return program;
    }
    program._FMain->SetProfile(*program.DMPodaci);
    program._FMain->show();
    return program;
}

int RunKalvetor(int argc, char* argv[]) {
    // The command line as given: QApplication takes out the options it knows.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    KalvetorApplication application(argc, argv);
    StartedProgram program = StartKalvetor(arguments);
    if (!program._FMain) return program.exitCode;
    return application.exec();
}

}  // namespace kalvetor
