// SPDX-License-Identifier: MIT
// The archive action: the server backs the database up into the archive file
// beside it, and its verbose report fills the log pane.
#include "Actions.h"
#include "FileServices.h"
#include "LocationTranslation.h"
#include "ServiceRun.h"

namespace kalvetor {

void ArchiveDatabase(ActionHost& window, TDMPodaci& profile) {
    const std::string location = ServerVisiblePath(window.Location());
    const std::string archive = ServerVisiblePath(window.ArchiveName());
    if (RefuseMissingDatabase(window, location) || RefuseDatabaseInUse(window, location) ||
        RefuseArchiveIsDatabase(window, location, archive))
        return;

    // The archive of an earlier run goes first; a failure here is no reason to stop.
    DeleteFile(archive);
    window.ClearLog();

    ServiceComponent& backup = profile.IBBackup;
    backup.DatabaseName = {ServiceDatabasePath(location)};
    backup.ServerName = ServiceServerName(location);
    // The server is given the archive name as the window shows it, untranslated
    // (a relative one made absolute, like the location).
    backup.BackupFile = {archive};

    RunBusy(window, backup, FocusTarget::RestoreButton, [&] {
        RunServiceToEnd(backup, window, {/*processEventsBetweenLines=*/true, nullptr});
    });
}

}  // namespace kalvetor
