// SPDX-License-Identifier: MIT
// The in-use test and the safety copy against a database that the real server holds.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "CopyFixture.h"
#include "CopyWithProgress.h"
#include "Error.h"
#include "FileServices.h"

namespace kalvetor {
namespace {

using testing::Message;

class InUseServerTest : public ::testing::Test {
protected:
    // Each test starts from a fresh database holding one empty table.
    void SetUp() override { testing::CreateDatabase(database, "create table t (n integer);"); }

    // The server lets go of a file shortly after the last detach.
    bool BecomesFree() {
        // The test polls up to 50 times, 100 ms apart: about five seconds in all.
        for (int i = 0; i < 50; ++i) {
            if (!IsDatabaseInUse(database)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    testing::ServerFolder folder;
    const std::string database = folder.File("firma.fdb");
    testing::Log log;
    testing::RecordingGauge gauge{log};
};

TEST_F(InUseServerTest, AttachedDatabaseIsInUseUntilTheConnectionCloses) {
    // Starting from a free file means the true inside the block comes from the held connection.
    ASSERT_TRUE(BecomesFree());
    {
        testing::HeldConnection connection(database);
        EXPECT_TRUE(IsDatabaseInUse(database));
    }
    EXPECT_TRUE(BecomesFree());
    EXPECT_FALSE(IsDatabaseInUse(folder.File("missing.fdb")));
    EXPECT_FALSE(IsDatabaseInUse(folder.Path()));
}

TEST_F(InUseServerTest, AttachedDatabaseCannotBeCopied) {
    const std::string copy = folder.File("firma-copy.fdb");
    testing::HeldConnection connection(database);
    try {
        CopyWithProgress(database, copy, gauge);
        ADD_FAILURE() << "the copy of an attached database went through";
    } catch (const Error& error) {
        // The source open itself fails with EWOULDBLOCK while the server holds the file. An empty
        // log and no copy show that nothing started.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + database + "\". " + Message(EWOULDBLOCK));
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(testing::FileSize(copy), -1);
}

TEST_F(InUseServerTest, AttachedDatabaseIsNeverOverwritten) {
    const std::string other = folder.File("other.fdb");
    testing::WriteFile(other, testing::RandomBytes(50000, 1));
    const std::string before = testing::ReadFile(database);
    {
        testing::HeldConnection connection(database);
        try {
            CopyWithProgress(other, database, gauge);
            ADD_FAILURE() << "an attached database was replaced";
        } catch (const Error& error) {
            // As destination, the attached file is refused at creation with EWOULDBLOCK.
            EXPECT_EQ(std::string(error.what()),
                      "Cannot create file \"" + database + "\". " + Message(EWOULDBLOCK));
        }
        // The insert through the live connection, and the count of 1 afterwards, show the database
        // was left intact.
        testing::RunIsql(database, "insert into t values (1); commit;");
    }
    EXPECT_EQ(testing::QueryIsql(database, "select count(*) from t;"), "1");
}

TEST_F(InUseServerTest, CopyOfAFreeDatabaseIsADatabase) {
    testing::RunIsql(database, "insert into t values (42); commit;");
    // The copy locks its source, which fails while the server still holds it, so the test first
    // waits for the server to let go.
    ASSERT_TRUE(BecomesFree());
    const std::string copy = folder.File("firma-20240307-090502.fdb");
    CopyWithProgress(database, copy, gauge);
    EXPECT_EQ(testing::ReadFile(copy), testing::ReadFile(database));
    // The copy is ours; the server needs to own it to open it.
    ASSERT_EQ(testing::RunCommand("chown firebird:firebird '" + copy + "'"), 0);
    EXPECT_EQ(testing::QueryIsql(copy, "select n from t;"), "42");
}

}  // namespace
}  // namespace kalvetor
