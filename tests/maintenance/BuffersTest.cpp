// SPDX-License-Identifier: MIT
// The bytes that the tool sends to the Services Manager, and where the user
// name and password come from.
#include <gtest/gtest.h>

#include <ibase.h>
#include <stdlib.h>

#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

#include "Credentials.h"
#include "Error.h"
#include "FbClient.h"
#include "ParameterBuffer.h"
#include "ServiceComponent.h"

namespace kalvetor {
namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Expected buffers are written with spaces between the items.
std::string Packed(std::string hex) {
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return hex;
}

struct RequestCase {
    const char* name;
    ServiceKind kind;
    std::vector<std::string> databaseName;
    std::vector<std::string> backupFile;
    std::string expected;
};

// "D:\Data\SHOP.FDB" and "D:\Data\SHOP.gbk", 16 bytes each.
const char* const kShopFdb = "443A5C446174615C53484F502E464442";
const char* const kShopGbk = "443A5C446174615C53484F502E67626B";

TEST(ActionRequest, HoldsExactlyTheItemsOfItsKind) {
    // The 300-byte path checks the two-byte length: 300 is 0x012C, so it is written 2C 01, low
    // byte first, and is followed by 300 bytes of 78, the hex of 'x'.
    const std::string x300(300, 'x');
    std::string x300Hex;
    for (int i = 0; i < 300; ++i) x300Hex += "78";
    // In the blank-entry rows only the listed texts survive. "a.fdb" is 5 bytes, so its length is
    // written 0500. " c " keeps both spaces and is written with length 0300. In the restore row
    // only "x.fdb" and "a.gbk" appear.
    const RequestCase cases[] = {
        {"backup", ServiceKind::Backup, {"D:\\Data\\SHOP.FDB"}, {"D:\\Data\\SHOP.gbk"},
         std::string("01 6A1000") + kShopFdb + " 6C0A000000 6B 051000" + kShopGbk},
        {"restore", ServiceKind::Restore, {"D:\\Data\\SHOP.FDB"}, {"D:\\Data\\SHOP.gbk"},
         std::string("02 6C00300000 6B 051000") + kShopGbk + " 6A1000" + kShopFdb},
        {"validation", ServiceKind::Validation, {"D:\\Data\\SHOP.FDB"}, {},
         std::string("03 6A1000") + kShopFdb + " 6C04000000"},
        // Blank archive entries are skipped; the others go as they are, blanks kept.
        {"backup, blank entries", ServiceKind::Backup, {"a.fdb"}, {"", "  ", "\t", "b.gbk", " c "},
         "01 6A0500612E666462 6C0A000000 6B 050500622E67626B 050300206320"},
        {"restore, blank entries", ServiceKind::Restore, {"", "x.fdb", "  "}, {" ", "a.gbk"},
         "02 6C00300000 6B 050500612E67626B 6A0500782E666462"},
        // An empty text adds nothing, not even its tag.
        {"backup, no database", ServiceKind::Backup, {""}, {}, "01 6C0A000000 6B"},
        {"validation, no database", ServiceKind::Validation, {}, {}, "03 6C04000000"},
        // Text lengths take two bytes, low byte first.
        {"backup, long path", ServiceKind::Backup, {x300}, {},
         "01 6A2C01" + x300Hex + " 6C0A000000 6B"},
    };
    // The component needs a client and credentials to be built, but no expected buffer holds the
    // credentials: BuildRequest's bytes carry only the kind's items.
    FbClient client(FbClient::DefaultLibraryName());
    const Credentials credentials{"sysdba", "secret"};
    // Each row gets a new component of its kind. SCOPED_TRACE names the row in any failure
    // message.
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceComponent component(c.kind, client, credentials);
        // Both lists are assigned for every row, so no list carries over from the previous case.
        component.DatabaseName = c.databaseName;
        component.BackupFile = c.backupFile;
        const ParameterBuffer request = component.BuildRequest();
        // Hex and Packed turn both sides into unspaced uppercase hex, so a mismatch shows as two
        // comparable strings.
        EXPECT_EQ(Hex(request.Bytes()), Packed(c.expected));
    }
}

TEST(ParameterBufferTest, OneByteLengthsRefuseTextsOver255Bytes) {
    ParameterBuffer attach(ParameterBuffer::Kind::ServiceAttach, isc_spb_current_version);
    attach.AddText(isc_spb_user_name, "sysdba").AddText(isc_spb_password, std::string(255, 'p'));
    // The first 24 hex digits are the first 12 bytes: four leading bytes, the six bytes of
    // "sysdba", then the password's item byte and its one-byte length FF, which is 255.
    EXPECT_EQ(Hex(attach.Bytes()).substr(0, 24), Packed("02021C06 737973646261 1DFF"));
    // 4 + 6 + 2 + 255 = 267, so nothing follows the password text.
    EXPECT_EQ(attach.Bytes().size(), 4u + 6u + 2u + 255u);

    // 256 does not fit in one length byte, so AddText throws Error rather than truncating. The
    // same limit is checked for a Database buffer.
    EXPECT_THROW(attach.AddText(isc_spb_password, std::string(256, 'p')), Error);
    ParameterBuffer database(ParameterBuffer::Kind::Database, isc_dpb_version1);
    EXPECT_THROW(database.AddText(isc_dpb_password, std::string(256, 'p')), Error);
}

// Where the user name and password come from, with the user's settings in a
// folder of this test's own.
class CredentialsTest : public ::testing::Test {
protected:
    // SetUp points user-scope native settings at the temporary folder, so Store and
    // Credentials::Load see only this test's values. It also clears both variables, so the
    // machine's own values cannot reach a case.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
        unsetenv("ISC_USER");
        unsetenv("ISC_PASSWORD");
    }
    // Clears the variables again, so later tests in the same process do not inherit the last
    // case's environment.
    void TearDown() override {
        unsetenv("ISC_USER");
        unsetenv("ISC_PASSWORD");
    }
    // A null value removes the key, so a row can stand for "not set". sync writes the change out
    // before Load reads it. Load has to read the same organization and application names for these
    // values to be seen.
    static void Store(const char* key, const char* value) {
        QSettings settings("Kalvetor", "Kalvetor");
        if (value)
            settings.setValue(key, QString::fromLocal8Bit(value));
        else
            settings.remove(key);
        settings.sync();
    }
    // Uses the same rule as Store: null means the variable is unset.
    static void Environment(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    QTemporaryDir folder_;
};

TEST_F(CredentialsTest, EnvironmentOverSettingsOverStock) {
    struct Case {
        const char* name;
        const char* envUser;
        const char* envPassword;
        const char* setUser;
        const char* setPassword;
        const char* user;
        const char* password;
    };
    // Each value is resolved on its own. In the fourth row the user comes from the environment and
    // the password from settings. In the last row the empty variables count as unset, so the user
    // falls back to the stored "ana" and the password to the stock "plumbirch".
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, nullptr, "sysdba", "plumbirch"},
        {"settings", nullptr, nullptr, "ana", "s3cret", "ana", "s3cret"},
        {"environment over settings", "ivo", "envpw", "ana", "s3cret", "ivo", "envpw"},
        {"each value on its own", "ivo", nullptr, nullptr, "s3cret", "ivo", "s3cret"},
        {"empty environment counts as unset", "", "", "ana", nullptr, "ana", "plumbirch"},
    };
    // Every row sets or clears all four sources, so nothing carries over from the previous row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment("ISC_USER", c.envUser);
        Environment("ISC_PASSWORD", c.envPassword);
        Store("user_name", c.setUser);
        Store("password", c.setPassword);
        const Credentials credentials = Credentials::Load();
        EXPECT_EQ(credentials.userName, c.user);
        EXPECT_EQ(credentials.password, c.password);
    }
}

TEST_F(CredentialsTest, RefusesValuesOver255Bytes) {
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'a');

    Store("password", longest.c_str());
    // 255 bytes is the longest value accepted. One byte more makes Load throw.
    EXPECT_EQ(Credentials::Load().password, longest);
    Store("password", tooLong.c_str());
    EXPECT_THROW(Credentials::Load(), Error);
    // Removes the stored password, so the last throw can only come from the over-long ISC_USER.
    Store("password", nullptr);

    Environment("ISC_USER", tooLong.c_str());
    EXPECT_THROW(Credentials::Load(), Error);
}

}  // namespace
}  // namespace kalvetor
