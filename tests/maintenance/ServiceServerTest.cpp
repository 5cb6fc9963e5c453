// SPDX-License-Identifier: MIT
// The service attachment against the local Firebird server, reached over TCP
// under this host's name like any other server.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DataModulePodaci.h"
#include "ServerError.h"
#include "TestServer.h"

namespace kalvetor {
namespace {

using testing::HostName;
using testing::ServerFolder;

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::SysdbaPassword(); }

    // One run as an action handler drives it; the lines as read.
    static std::vector<std::string> Run(ServiceComponent& component) {
        std::vector<std::string> lines;
        component.SetActive(true);
        component.StartAction();
        while (!component.OutputEnded()) lines.push_back(component.ReadOutputLine());
        component.SetActive(false);
        return lines;
    }

    static void ExpectCompleteOutput(const std::vector<std::string>& lines) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i], "") << i;
    }
};

TEST_F(ServerTest, BackupRestoreAndValidationRunToTheEnd) {
    ServerFolder folder;
    const std::string database = folder.File("shop.fdb");
    const std::string archive = folder.File("shop.gbk");
    const std::string restored = folder.File("restored.fdb");
    testing::CreateDatabase(database, "create table t (i integer);\ninsert into t values (42);");
    TDMPodaci profile;

    ServiceComponent& backup = profile.IBBackup;
    backup.ServerName = HostName();
    backup.DatabaseName = {database};
    backup.BackupFile = {archive};
    const std::vector<std::string> backupLines = Run(backup);
    ExpectCompleteOutput(backupLines);
    EXPECT_GT(backupLines.size(), 10u) << "verbose output expected";
    EXPECT_TRUE(backup.OutputEnded());
    EXPECT_FALSE(backup.Active());
    ASSERT_TRUE(std::filesystem::exists(archive));
    EXPECT_GT(std::filesystem::file_size(archive), 0u);

    // Twice: the second restore replaces the database that the first made.
    ServiceComponent& restore = profile.IBRestore;
    restore.ServerName = HostName();
    restore.DatabaseName = {restored};
    restore.BackupFile = {archive};
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const std::vector<std::string> lines = Run(restore);
        ExpectCompleteOutput(lines);
        EXPECT_GT(lines.size(), 10u);
        EXPECT_EQ(testing::QueryIsql(restored, "select i from t;"), "42");
    }

    // Validation with mend of a healthy database reports nothing.
    ServiceComponent& validate = profile.IBValidate;
    validate.ServerName = HostName();
    validate.DatabaseName = {restored};
    EXPECT_EQ(Run(validate), std::vector<std::string>{""});
}

TEST_F(ServerTest, FailedStartAndReadLeaveNoHandle) {
    ServerFolder folder;
    const std::string database = folder.File("shop.fdb");
    testing::CreateDatabase(database);
    TDMPodaci profile;

    // The server refuses to start validating a database that does not exist.
    ServiceComponent& validate = profile.IBValidate;
    validate.ServerName = HostName();
    validate.DatabaseName = {folder.File("missing.fdb")};
    validate.SetActive(true);
    EXPECT_THROW(validate.StartAction(), ServerError);
    EXPECT_FALSE(validate.Active());

    // An archive in a folder that does not exist: the backup starts, then a
    // read brings the server's error instead of the end of the output.
    ServiceComponent& backup = profile.IBBackup;
    backup.ServerName = HostName();
    backup.DatabaseName = {database};
    backup.BackupFile = {folder.File("no-such-folder/shop.gbk")};
    backup.SetActive(true);
    backup.StartAction();
    try {
        while (!backup.OutputEnded()) backup.ReadOutputLine();
        ADD_FAILURE() << "the output ended without an error";
    } catch (const ServerError& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-folder"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(backup.Active());

    // The next runs attach afresh and complete.
    validate.DatabaseName = {database};
    EXPECT_EQ(Run(validate), std::vector<std::string>{""});
    backup.BackupFile = {folder.File("shop.gbk")};
    ExpectCompleteOutput(Run(backup));
    EXPECT_TRUE(std::filesystem::exists(folder.File("shop.gbk")));
}

TEST_F(ServerTest, RefusedAttachBringsTheLibrarysOwnWords) {
    const std::string rightPassword = testing::SysdbaPassword();
    const std::string wrongPassword = "kalvetor-Wr0ng-pw";
    setenv("ISC_PASSWORD", wrongPassword.c_str(), 1);
    TDMPodaci wrong;
    setenv("ISC_PASSWORD", rightPassword.c_str(), 1);

    wrong.IBValidate.ServerName = HostName();
    try {
        wrong.IBValidate.SetActive(true);
        ADD_FAILURE() << "attached with a wrong password";
    } catch (const ServerError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("password"), std::string::npos) << text;
        EXPECT_EQ(text.find(wrongPassword), std::string::npos) << text;
        EXPECT_NE(text.back(), '.') << text;
    }
    EXPECT_FALSE(wrong.IBValidate.Active());

    TDMPodaci profile;
    profile.IBBackup.ServerName = "kalvetor-no-such-host.invalid";
    try {
        profile.IBBackup.SetActive(true);
        ADD_FAILURE() << "attached to an unknown host";
    } catch (const ServerError& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to complete network request to host"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(profile.IBBackup.Active());
}

}  // namespace
}  // namespace kalvetor
