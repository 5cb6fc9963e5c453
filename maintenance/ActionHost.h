// SPDX-License-Identifier: MIT
// The main window as the four maintenance actions see it. Texts are bytes in
// the local encoding, as typed.
#pragma once

#include <string>

#include "ProgressGauge.h"

namespace kalvetor {

enum class FocusTarget { Location, ArchiveName, ArchiveButton, RestoreButton };

class ActionHost {
public:
    virtual ~ActionHost() = default;

    virtual std::string Location() const = 0;      // Edit1
    virtual std::string ArchiveName() const = 0;   // Edit2
    virtual bool SafetyCopyWanted() const = 0;     // CheckBox1

    // The modal message box for refusals: title "Kalvetor", no icon, one "OK".
    virtual void ShowRefusal(const std::string& text) = 0;
    virtual void SetFocusTo(FocusTarget target) = 0;

    // SetControlsEnabled(false) and the wait cursor; the reverse, after the
    // log lines that wait have gone into the log pane.
    virtual void EnterBusyState() = 0;
    virtual void LeaveBusyState() = 0;

    // The log pane.
    virtual void ClearLog() = 0;
    virtual void AppendLogLine(const std::string& line) = 0;
    virtual void RepaintLogNow() = 0;

    // Runs all pending window events.
    virtual void ProcessEvents() = 0;

    // The progress area of the safety copy: Label4 and PBar2.
    virtual void ShowCopyProgress() = 0;   // shows and repaints both, gauge at 0
    virtual void HideCopyProgress() = 0;   // hides both and repaints the window
    virtual ProgressGauge& CopyGauge() = 0;
};

}  // namespace kalvetor
