// SPDX-License-Identifier: MIT
// What the SQL connection sends on connect and at the start of its
// transaction, and the database name that reaches the server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Credentials.h"
#include "Error.h"
#include "FbClient.h"
#include "SqlConnection.h"
#include "SqlTransaction.h"

namespace kalvetor {
namespace {

// Builds expected bytes from leading numbers followed by a string's characters.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> head, const std::string& tail = "") {
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST(SqlBuffers, DatabaseBufferHoldsOnlyTheCredentials) {
    FbClient client(FbClient::DefaultLibraryName());
    Credentials credentials{"sysdba", "tajna\x01lozinka"};
    SqlConnection connection(client, credentials);

    // Three leading bytes and the six characters of the user name, then two bytes and the 13
    // characters of the password; the 0x01 inside the password goes through as an ordinary byte of
    // the value.
    std::vector<std::uint8_t> expected = Bytes({0x01, 0x1C, 6}, "sysdba");
    const std::vector<std::uint8_t> password = Bytes({0x1D, 13}, "tajna\x01lozinka");
    expected.insert(expected.end(), password.begin(), password.end());
    EXPECT_EQ(connection.BuildParameterBuffer().Bytes(), expected);

    // The longest value one length byte can carry, and one byte more.
    credentials.password = std::string(255, 'p');
    // A 255-byte password gives 3 + 6 + 2 + 255 = 266 bytes in all.
    EXPECT_EQ(connection.BuildParameterBuffer().Bytes().size(), 3u + 6u + 2u + 255u);
    credentials.password = std::string(256, 'p');
    EXPECT_THROW(connection.BuildParameterBuffer(), Error);
}

TEST(SqlBuffers, TransactionBufferIsReadCommittedRecordVersionNoWait) {
    EXPECT_EQ(SqlTransaction::BuildParameterBuffer().Bytes(), Bytes({0x03, 0x0F, 0x11, 0x07}));
}

TEST(SqlBuffers, DatabaseNamesGoThroughTheServer) {
    // The working directory is read so the expected name for a relative path can be built.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    const struct {
        std::string connectionPath;
        std::string expected;
    } cases[] = {
        {"/tmp/x/db.fdb", "localhost:/tmp/x/db.fdb"},
        {"/tmp/a:b/db.fdb", "localhost:/tmp/a:b/db.fdb"},
        {"baza.fdb", "localhost:" + std::string(here) + "/baza.fdb"},
        {"\\\\srv01\\D:\\Baze\\firma.fdb", "srv01:D:\\Baze\\firma.fdb"},
        {"\\\\srv01\\D:", "srv01:D:"},
    };
    // A local path gets localhost: in front, a relative one first resolved against the working
    // directory and a colon inside it kept; a name of the form \\host\path becomes host:path.
    for (const auto& c : cases) EXPECT_EQ(ServerDatabaseName(c.connectionPath), c.expected);
}

}  // namespace
}  // namespace kalvetor
