// SPDX-License-Identifier: MIT
// What the actions share: the refusals, and for test, archive and restore one
// service run from attach to the end of its output, the log pane filled line
// by line.
#pragma once

#include <functional>
#include <string>

#include "ActionHost.h"
#include "ServiceComponent.h"

namespace kalvetor {

// The answers to a refusal check, shown in the message box for refusals.
bool RefuseMissingDatabase(ActionHost& window, const std::string& location);
bool RefuseDatabaseInUse(ActionHost& window, const std::string& location);
// A location named like its own archive (x.gbk): deleting or writing the
// archive would destroy the database.
bool RefuseArchiveIsDatabase(ActionHost& window, const std::string& location,
                             const std::string& archive);

struct ServiceRunOptions {
    // Let the window handle its pending events after each line.
    bool processEventsBetweenLines = false;
    // Sees every line as it arrives, before the log pane does.
    std::function<void(const std::string&)> onLine;
};

// Attaches `service`, starts its action and appends every output line to the
// log pane (the empty line that ends the output too). Throws what the
// service throws; detaching is the caller's clean-up.
void RunServiceToEnd(ServiceComponent& service, ActionHost& window,
                     const ServiceRunOptions& options);

// Runs `work` inside the busy state. Whatever way `work` ends, the service is
// detached, the busy state left and the focus put on `focusAfter`, in this
// order; then the first error met is raised again. `afterDetach` runs between
// the detach and leaving the busy state, only when neither `work` nor the
// detach failed.
void RunBusy(ActionHost& window, ServiceComponent& service, FocusTarget focusAfter,
             const std::function<void()>& work,
             const std::function<void()>& afterDetach = nullptr);

}  // namespace kalvetor
