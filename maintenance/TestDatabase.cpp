// SPDX-License-Identifier: MIT
// The test action: an optional dated safety copy, then the server validates
// the database and mends what it finds; its report fills the log pane.
#include <ctime>

#include "Actions.h"
#include "CopyWithProgress.h"
#include "FileNames.h"
#include "FileServices.h"
#include "LocationTranslation.h"
#include "ServiceRun.h"

namespace kalvetor {

namespace {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

void TestDatabase(ActionHost& window, TDMPodaci& profile) {
    // The location is read once: an edit made during the copy does not change this run.
    const std::string location = ServerVisiblePath(window.Location());
    if (RefuseMissingDatabase(window, location) || RefuseDatabaseInUse(window, location)) return;

    window.ClearLog();
    const std::string safetyCopy = SafetyCopyName(location, LocalTimeNow());

    ServiceComponent& validate = profile.IBValidate;
    RunBusy(window, validate, FocusTarget::ArchiveButton, [&] {
        if (window.SafetyCopyWanted()) {
            window.AppendLogLine("KOPIRANJE BAZE...");
            window.RepaintLogNow();
            window.ShowCopyProgress();
            CopyWithProgress(location, safetyCopy, window.CopyGauge());
            window.HideCopyProgress();
        }
        validate.DatabaseName = {ServiceDatabasePath(location)};
        validate.ServerName = ServiceServerName(location);
        // No window events between the lines of the report.
        RunServiceToEnd(validate, window, {/*processEventsBetweenLines=*/false, nullptr});
    });
}

}  // namespace kalvetor
