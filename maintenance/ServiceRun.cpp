// SPDX-License-Identifier: MIT
#include "ServiceRun.h"

#include <exception>

#include "FileServices.h"

namespace kalvetor {

// Each refusal returns true after showing its message and moving the focus. The caller returns at
// once, so no service work starts.
bool RefuseMissingDatabase(ActionHost& window, const std::string& location) {
    if (FileExists(location)) return false;
    window.ShowRefusal("Baza ne postoji!");
    window.SetFocusTo(FocusTarget::Location);
    return true;
}

bool RefuseDatabaseInUse(ActionHost& window, const std::string& location) {
    if (!IsDatabaseInUse(location)) return false;
    window.ShowRefusal("Netko koristi bazu!");
    window.SetFocusTo(FocusTarget::Location);
    return true;
}

bool RefuseArchiveIsDatabase(ActionHost& window, const std::string& location,
                             const std::string& archive) {
    if (!SameFile(location, archive)) return false;
    window.ShowRefusal("Arhiva i baza su ista datoteka!");
    window.SetFocusTo(FocusTarget::Location);
    return true;
}

void RunServiceToEnd(ServiceComponent& service, ActionHost& window,
                     const ServiceRunOptions& options) {
    service.SetActive(true);
    service.StartAction();
    // OutputEnded is checked only after a read, so the final empty line still reaches onLine and
    // the log before the loop stops.
    while (!service.OutputEnded()) {
        const std::string line = service.ReadOutputLine();
        if (options.onLine) options.onLine(line);
        window.AppendLogLine(line);
        // Lets the window repaint and react between lines of a long run.
        if (options.processEventsBetweenLines) window.ProcessEvents();
    }
}

void RunBusy(ActionHost& window, ServiceComponent& service, FocusTarget focusAfter,
             const std::function<void()>& work, const std::function<void()>& afterDetach) {
    // Holds the first failure only; a later one is dropped.
    std::exception_ptr failure;
    window.EnterBusyState();
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // The detach is attempted even when `work` failed, so no attachment outlives the run.
        service.SetActive(false);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (!failure && afterDetach) {
        try {
            afterDetach();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The busy state is left and the focus set on every path, and only then is the failure
    // rethrown.
    window.LeaveBusyState();
    window.SetFocusTo(focusAfter);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kalvetor
