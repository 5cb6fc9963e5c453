// SPDX-License-Identifier: MIT
// The service attachment against the fake client library: what reaches the
// library, byte for byte, and how failures and malformed replies end a run.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ibase.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "DataModulePodaci.h"
#include "FakeFbClient.h"
#include "ServerError.h"

namespace kalvetor {
namespace {

using fake::Call;
using fake::LineReply;
using Bytes = std::vector<std::uint8_t>;

// The text's characters as bytes, with no terminating zero.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Joins the parts in the order given, so expected buffers can be written piece by piece.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every test gets a fresh profile that loads the fake library by the
// environment variable, and a clean record of calls.
class FakeLibraryTest : public ::testing::Test {
protected:
    // Runs once for the suite. KALVETOR_FBCLIENT points the profile's library loading at the fake.
    // The ISC variables supply the credentials, which is why "sysdba" and "secret" appear in the
    // expected attach buffer.
    static void SetUpTestSuite() {
        setenv("KALVETOR_FBCLIENT", KALVETOR_FAKE_FBCLIENT, 1);
        setenv("ISC_USER", "sysdba", 1);
        setenv("ISC_PASSWORD", "secret", 1);
    }

    // The profile is made first so that it loads the fake. RTLD_NOLOAD then only finds that copy
    // and returns null if it is not loaded. Reset is needed because State is static and would
    // otherwise keep the calls and scripting of the previous test.
    void SetUp() override {
        profile_ = std::make_unique<TDMPodaci>();
        void* library = dlopen(KALVETOR_FAKE_FBCLIENT, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        auto stateOf = reinterpret_cast<fake::State* (*)()>(dlsym(library, "fake_fbclient_state"));
        ASSERT_NE(stateOf, nullptr);
        state_ = stateOf();
        state_->Reset();
    }

    // Collects the lines in the order read, including the final empty line that marks the end of
    // the output.
    std::vector<std::string> ReadToTheEnd(ServiceComponent& component) {
        std::vector<std::string> lines;
        while (!component.OutputEnded()) lines.push_back(component.ReadOutputLine());
        return lines;
    }

    std::unique_ptr<TDMPodaci> profile_;
    fake::State* state_ = nullptr;
};

TEST_F(FakeLibraryTest, BackupRunSendsExactBuffersAndReadsToTheEmptyLastLine) {
    ServiceComponent& backup = profile_->IBBackup;
    backup.ServerName = "DBSRV";
    backup.DatabaseName = {"D:\\Data\\SHOP.FDB"};
    backup.BackupFile = {"D:\\Data\\SHOP.gbk"};
    // Two scripted replies: the third query gets the fake's end-of-output reply. The zero byte in
    // the second reply cuts its line to "ab".
    state_->replies = {LineReply("gbak:readied database"), LineReply(std::string("ab\0cd", 5))};

    backup.SetActive(true);
    ASSERT_TRUE(backup.Active());
    backup.StartAction();
    EXPECT_FALSE(backup.OutputEnded());
    EXPECT_EQ(ReadToTheEnd(backup), (std::vector<std::string>{"gbak:readied database", "ab", ""}));

    // Once ended, reading sends nothing more.
    const std::size_t callsAtTheEnd = state_->calls.size();
    // After the end, ReadOutputLine returns an empty line without querying. The attachment stays
    // held until SetActive(false).
    EXPECT_EQ(backup.ReadOutputLine(), "");
    EXPECT_EQ(state_->calls.size(), callsAtTheEnd);
    EXPECT_TRUE(backup.Active());
    backup.SetActive(false);
    EXPECT_FALSE(backup.Active());

    const std::vector<Call>& calls = state_->calls;
    // Six calls: attach, start, three queries and detach.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].function, "isc_service_attach");
    EXPECT_EQ(calls[0].address, "DBSRV:service_mgr");
    // Four leading bytes, the last of which is the user name's length 6. Then "sysdba", then two
    // bytes with the password's length 6, then "secret".
    EXPECT_EQ(calls[0].bytes, Concat({{2, 2, 28, 6}, BytesOf("sysdba"), {29, 6}, BytesOf("secret")}));
    const unsigned handle = calls[0].handle;

    EXPECT_EQ(calls[1].function, "isc_service_start");
    EXPECT_EQ(calls[1].handle, handle);
    EXPECT_TRUE(calls[1].reservedIsNull);
    // These are the same bytes as the "backup" row of the request table, written in decimal: 106
    // is 6A, and 16 0 is the length 16, low byte first.
    EXPECT_EQ(calls[1].bytes, Concat({{1, 106, 16, 0}, BytesOf("D:\\Data\\SHOP.FDB"),
                                      {108, 0x0A, 0, 0, 0, 107, 5, 16, 0},
                                      BytesOf("D:\\Data\\SHOP.gbk")}));
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].function, "isc_service_query");
        EXPECT_EQ(calls[i].handle, handle);
        EXPECT_TRUE(calls[i].reservedIsNull);
        EXPECT_EQ(calls[i].sendLength, 0);
        EXPECT_EQ(calls[i].bytes, Bytes{62});
        // Each query sends no send items, asks for the one item 62, and offers a 32000-byte
        // receive buffer.
        EXPECT_EQ(calls[i].receiveLength, 32000);
    }
    EXPECT_EQ(calls[5].function, "isc_service_detach");
    EXPECT_EQ(calls[5].handle, handle);
    EXPECT_TRUE(state_->attached.empty());

    // A new request starts a new output.
    backup.BuildRequest();
    EXPECT_FALSE(backup.OutputEnded());
}

TEST_F(FakeLibraryTest, LineRepliesOfEveryForm) {
    struct Case {
        const char* name;
        Bytes reply;
        const char* line;  // nullptr: "Unexpected Output buffer value"
    };
    // 3 header bytes + 31996 + 1 end byte = 32000, exactly the receive buffer.
    const std::string longest(31996, 'x');  // its end byte is the buffer's last
    // For "end byte past the buffer", FD 7C is 31997, so 3 + 31997 bytes fill the buffer and the
    // end byte would lie beyond it. "00 80" claims a length far beyond it.
    const Case cases[] = {
        {"plain line", LineReply("gbak: writing data"), "gbak: writing data"},
        {"zero byte inside", LineReply(std::string("ab\0cd", 5)), "ab"},
        {"longest that fits", LineReply(longest), longest.c_str()},
        {"wrong first byte", {61, 2, 0, 'o', 'k', 1}, nullptr},
        {"wrong end byte", {62, 2, 0, 'o', 'k', 0}, nullptr},
        {"end byte past the buffer", Concat({{62, 0xFD, 0x7C}, Bytes(31997, 'x')}), nullptr},
        {"length far past the buffer", {62, 0x00, 0x80}, nullptr},
    };
    ServiceComponent& validate = profile_->IBValidate;
    validate.ServerName = "DBSRV";
    validate.DatabaseName = {"D:\\Data\\SHOP.FDB"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this row's reply is scripted, so the first query gets it.
        state_->replies = {c.reply};
        validate.SetActive(true);
        validate.StartAction();
        if (c.line) {
            EXPECT_EQ(validate.ReadOutputLine(), c.line);
            EXPECT_FALSE(validate.OutputEnded());
        } else {
            // ServerError is caught first, so a server error is told apart from the plain Error
            // with fixed text that a malformed reply must raise.
            try {
                validate.ReadOutputLine();
                ADD_FAILURE() << "no error";
            } catch (const ServerError&) {
                ADD_FAILURE() << "a reply of the wrong form is no server error";
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "Unexpected Output buffer value");
            }
            // The server reported no failure: the attachment is still held.
            EXPECT_TRUE(validate.Active());
        }
        // Detaching after every row means each row attaches afresh.
        validate.SetActive(false);
        EXPECT_TRUE(state_->attached.empty());
    }
}

// A missing server name is refused before any library call, which is checked at the end through
// the empty call record.
TEST_F(FakeLibraryTest, EmptyServerNameSendsNothing) {
    ServiceComponent& restore = profile_->IBRestore;
    restore.ServerName = "";
    try {
        restore.SetActive(true);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Server Name Missing");
    }
    EXPECT_FALSE(restore.Active());
    // With nothing attached, SetActive(false) makes no call and does not throw.
    restore.SetActive(false);  // not attached: nothing happens
    EXPECT_TRUE(state_->calls.empty());
}

// After a failure status anywhere the component holds no handle, the server
// keeps no attachment of the run, and the next attach works.
TEST_F(FakeLibraryTest, FailureStatusDropsTheHandleAndTheNextAttachWorks) {
    struct Case {
        const char* function;
        int nth;
        int detaches;  // isc_service_detach calls the failed run made
    };
    // A failed attach gives no handle, so there is no detach. A failed start or query is followed
    // by one detach. A failed detach is itself the one detach. With query #2, the first query
    // reads the scripted line and the second fails.
    const Case cases[] = {
        {"isc_service_attach", 1, 0},
        {"isc_service_start", 1, 1},
        {"isc_service_query", 1, 1},
        {"isc_service_query", 2, 1},
        {"isc_service_detach", 1, 1},
    };
    ServiceComponent& backup = profile_->IBBackup;
    backup.ServerName = "DBSRV";
    backup.DatabaseName = {"/data/shop.fdb"};
    backup.BackupFile = {"/data/shop.gbk"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
        state_->Reset();
        state_->failAt[c.function] = c.nth;
        state_->replies = {LineReply("first line")};
        try {
            backup.SetActive(true);
            backup.StartAction();
            ReadToTheEnd(backup);
            backup.SetActive(false);
            ADD_FAILURE() << "no error";
        } catch (const ServerError& e) {
            // Both fake messages are joined by CR LF, and the final dot of the last one is
            // dropped.
            EXPECT_EQ(std::string(e.what()), "Fake failure of " + std::string(c.function) +
                                                 ".\r\nlast message");
        }
        EXPECT_FALSE(backup.Active());
        EXPECT_EQ(state_->CountOf("isc_service_detach"), c.detaches);
        EXPECT_TRUE(state_->attached.empty());

        // After the failure, SetActive(false) makes no call, because the handle was already
        // dropped.
        const std::size_t callsBefore = state_->calls.size();
        backup.SetActive(false);
        EXPECT_EQ(state_->calls.size(), callsBefore);

        // Without scripting, the next attach and detach succeed and leave nothing attached.
        state_->failAt.clear();
        backup.SetActive(true);
        EXPECT_TRUE(backup.Active());
        backup.SetActive(false);
        EXPECT_TRUE(state_->attached.empty());
    }
}

// Destroying the profile detaches the held restore attachment. The scripted detach failure is not
// thrown from destruction, yet the fake still removes the handle.
TEST_F(FakeLibraryTest, ProfileGoingAwayDetachesQuietly) {
    profile_->IBRestore.ServerName = "DBSRV";
    profile_->IBRestore.SetActive(true);
    state_->failAt["isc_service_detach"] = 1;
    EXPECT_NO_THROW(profile_.reset());
    EXPECT_EQ(state_->CountOf("isc_service_detach"), 1);
    EXPECT_TRUE(state_->attached.empty());
}

// Each case checks StatusText's joined messages and that CheckStatus throws ServerError with the
// same text.
TEST_F(FakeLibraryTest, StatusTextJoinsTheLibrarysMessages) {
    struct Case {
        const char* name;
        std::vector<ISC_STATUS> status;
        const char* text;
    };
    // A static array, so the pointer cast into the vector stays valid while the messages are read.
    static const char argument[] = "DBSRV";
    const Case cases[] = {
        {"final dot removed", {isc_arg_gds, fake::kLastMessage, isc_arg_end}, "last message"},
        {"CR LF between messages, inner dot kept",
         {isc_arg_gds, fake::kFailureOf, isc_arg_string, reinterpret_cast<ISC_STATUS>(argument),
          isc_arg_gds, fake::kPlainWords, isc_arg_end},
         "Fake failure of DBSRV.\r\nplain words"},
        {"no CR LF after a line feed",
         {isc_arg_gds, fake::kEndsWithLineFeed, isc_arg_gds, fake::kPlainWords, isc_arg_gds,
          fake::kLastMessage, isc_arg_end},
         "a line that ends with a line feed\nplain words\r\nlast message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusText(profile_->Client(), c.status.data()), c.text);
        try {
            CheckStatus(profile_->Client(), c.status.data());
            ADD_FAILURE() << "no error";
        } catch (const ServerError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

// A profile built from a path that cannot be loaded, or from a library without the client's
// functions, must throw LibraryLoadError whose text contains that path.
TEST(LibraryLoading, ErrorNamesTheLibrary) {
    // A missing file, and a library that lacks the client's functions.
    for (const char* name : {"/nonexistent/libfbclient.so.2", "libz.so.1"}) {
        SCOPED_TRACE(name);
        try {
            TDMPodaci profile(name);
            ADD_FAILURE() << "loaded";
        } catch (const LibraryLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace kalvetor
