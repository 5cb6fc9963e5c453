// SPDX-License-Identifier: MIT
// The restore action: the server rebuilds the database from its archive file,
// and the archive is deleted once the server has reported a complete restore.
#include "Actions.h"
#include "FileServices.h"
#include "LocationTranslation.h"
#include "ServiceRun.h"

namespace kalvetor {

namespace {

// Reads gbak's report as it streams by. A restore is complete only when gbak
// said it was finishing and nothing after that reported an error or a
// database left offline (indexes that could not be activated). The restore
// service of a truncated archive ends its output with no error status at all.
class RestoreReport {
public:
    void See(const std::string& line) {
        if (line.find("finishing, closing, and going home") != std::string::npos) {
            finished_ = true;
            troubleAfterFinish_ = false;
        } else if (finished_ && (line.find("ERROR") != std::string::npos ||
                                 line.find("not online") != std::string::npos)) {
            troubleAfterFinish_ = true;
        }
    }
    bool Complete() const { return finished_ && !troubleAfterFinish_; }

private:
    bool finished_ = false;
    bool troubleAfterFinish_ = false;
};

}  // namespace

void RestoreDatabase(ActionHost& window, TDMPodaci& profile) {
    const std::string location = ServerVisiblePath(window.Location());
    if (RefuseMissingDatabase(window, location)) return;
    // The archive of this run is the one named now, whatever the window shows later.
    const std::string archive = ServerVisiblePath(window.ArchiveName());
    if (!FileExists(archive)) {
        window.ShowRefusal("Arhiva ne postoji!");
        window.SetFocusTo(FocusTarget::ArchiveName);
        return;
    }
    if (RefuseArchiveIsDatabase(window, location, archive) || RefuseDatabaseInUse(window, location)) return;

    window.ClearLog();
    ServiceComponent& restore = profile.IBRestore;
    restore.DatabaseName = {ServiceDatabasePath(location)};
    restore.ServerName = ServiceServerName(location);
    restore.BackupFile = {archive};

    RestoreReport report;
    ServiceRunOptions options{/*processEventsBetweenLines=*/true,
                              [&report](const std::string& line) { report.See(line); }};
    RunBusy(
        window, restore, FocusTarget::RestoreButton,
        [&] { RunServiceToEnd(restore, window, options); },
        [&] {
            // Never delete the only archive of a database the server did not rebuild whole.
            if (!report.Complete()) throw Error("Povrat baze nije dovršen! Arhiva nije obrisana.");
            DeleteFile(archive);
        });
}

}  // namespace kalvetor
