// SPDX-License-Identifier: MIT
// The index action: counts the inactive user indexes over an SQL connection
// and, when there are any, has the server make every user index active.
#include <exception>
#include <string>

#include "Actions.h"
#include "LocationTranslation.h"
#include "ServiceRun.h"

namespace kalvetor {

namespace {

constexpr const char* kCountQuery =
    "select count(*) as broj from rdb$indices where (rdb$system_flag is null or "
    "rdb$system_flag = 0) and rdb$index_inactive = 1";

}  // namespace

void CheckAndActivateIndexes(ActionHost& window, TDMPodaci& profile) {
    const std::string location = window.Location();
    if (RefuseMissingDatabase(window, location)) return;

    window.EnterBusyState();
    SqlConnection& database = profile.IBaza;
    try {
        database.Close();
        database.DatabaseName = ServerDatabaseName(SqlConnectionPath(location));
    } catch (...) {
        window.LeaveBusyState();
        throw;
    }

    try {
        database.Open();
    } catch (const std::exception&) {
        // Whatever the cause, one answer; the server's words are not shown.
        window.LeaveBusyState();
        window.ShowRefusal("Ne mogu se spojiti na bazu!");
        return;
    }

    std::exception_ptr failure;
    try {
        SqlDataset& count = profile.PregledBaze;
        count.SQL = kCountQuery;
        count.Open();
        const std::int64_t inactive = count.FieldAsInteger("broj");
        count.Close();

        window.ClearLog();
        window.AppendLogLine("Broj neaktivnih indexa: " + std::to_string(inactive));
        if (inactive > 0) {
            profile.AktivirajIndexe.ExecSQL();
            profile.ITransaction.Commit();
            window.AppendLogLine("");
            window.AppendLogLine("SVI INDEXI SU AKTIVIRANI!");
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // Closing commits the count's transaction when nothing else ended it. An
    // earlier failure is the one reported.
    if (failure) {
        database.CloseQuietly();
    } else {
        try {
            database.Close();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    window.LeaveBusyState();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kalvetor
