// SPDX-License-Identifier: MIT
// The main window _FMain: its controls, the archive name that follows the
// location, the focus colours, the busy state, the log pane, the progress
// area, the ways a location gets in, and the keys.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

#include "ActionHost.h"

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class QKeyEvent;

namespace kalvetor {

class Gauge;
class GlyphButton;
class ShapeWidget;
class TDMPodaci;

class T_FMain : public QWidget, public ActionHost {
    Q_OBJECT

public:
    // `commandLine` is read once, when the window is first shown; the
    // program's name comes first.
    explicit T_FMain(const QStringList& commandLine, QWidget* parent = nullptr);
    ~T_FMain() override;

    // The profile exists only after the window (its creation must not use it).
    void SetProfile(TDMPodaci& profile) { profile_ = &profile; }

    // Runs one event handler through the error display; a close request that
    // arrives meanwhile takes effect once the outermost handler has returned.
    // False when the handler ended with an error that was shown.
    bool RunHandler(const std::function<void()>& handler);

    void SetControlsEnabled(bool enabled);
    QString DroppedFileName() const { return droppedFileName_; }

    // ActionHost
    std::string Location() const override;
    std::string ArchiveName() const override;
    bool SafetyCopyWanted() const override;
    void ShowRefusal(const std::string& text) override;
    void SetFocusTo(FocusTarget target) override;
    void EnterBusyState() override;
    void LeaveBusyState() override;
    void ClearLog() override;
    void AppendLogLine(const std::string& line) override;
    void RepaintLogNow() override;
    // Puts the lines that wait into the log pane now; the pane does it by
    // itself within kLogRedrawMs while events run, and when the busy state ends.
    void FlushLog();
    void ProcessEvents() override;
    void ShowCopyProgress() override;
    void HideCopyProgress() override;
    ProgressGauge& CopyGauge() override;

    // Controls, in declaration order; the window owns them all.
    QPlainTextEdit* Memo;
    ShapeWidget* Shape1;
    QLabel* Label1;
    QFrame* Bevel1;
    QLabel* Image1;
    GlyphButton* ButtonZatvori;
    GlyphButton* ButtonTestiraj;
    GlyphButton* ButtonArhiviraj;
    GlyphButton* ButtonPovrat;
    QLineEdit* Edit1;
    QLabel* Label2;
    QToolButton* SpeedButton1;
    ShapeWidget* Shape2;
    QFileDialog* OpenDialog1;
    QLabel* Label3;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    Gauge* PBar2;
    QLabel* Label4;
    QToolButton* SpeedButton4;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ButtonZatvoriClick();
    void FormShow();
    void SpeedButton1Click();
    void Edit1Enter(QWidget* sender);
    void Edit1Exit(QWidget* sender);
    void ButtonTestirajClick();
    void ButtonArhivirajClick();
    void Edit1Change();
    void ButtonPovratClick();
    void Edit1KeyDown(QWidget* sender, const QKeyEvent& key);
    void FormKeyDown(const QKeyEvent& key);
    void MemoEnter();
    void MemoExit();
    void FormDestroy();
    void SpeedButton4Click();
    void FilesDropped(const QString& firstPath);

    void CreateControls();
    TDMPodaci& Profile();
    bool IsKeyPreview(QObject* watched, QEvent* event) const;
    QWidget* TabRingNeighbour(QWidget* from, bool forward) const;
    void PaintFocusColour(QWidget* control, bool focused);

    QStringList commandLine_;
    TDMPodaci* profile_ = nullptr;
    QObject* keyPreview_ = nullptr;
    QTimer* logRedraw_ = nullptr;  // runs while lines wait to go into the log pane
    QStringList pendingLogLines_;
    QPointer<QWidget> parkedFocus_;  // the focus while its control is disabled
    QString droppedFileName_;
    QString lastBrowsedName_;
    QWidget* greyControl_ = nullptr;  // the text control that shows the focus colour
    bool shown_ = false;
    bool busyCursor_ = false;
    bool logHasLines_ = false;
    int runningHandlers_ = 0;
    bool closePending_ = false;
};

}  // namespace kalvetor
