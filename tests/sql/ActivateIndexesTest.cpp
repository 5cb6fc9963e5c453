// SPDX-License-Identifier: MIT
// The index action against the local server: what it counts, what it
// changes, what the window sees, and that no connection outlives it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Actions.h"
#include "Error.h"
#include "ServerError.h"
#include "TestServer.h"

namespace kalvetor {
namespace {

using testing::QueryIsql;
using testing::RunCommand;
using testing::RunIsql;
using testing::ServerFolder;

// The window as the action sees it: what it was told, in order.
class RecordingHost : public ActionHost, private ProgressGauge {
public:
    // The location is fixed at construction and handed back unchanged by Location(), so each test
    // picks the database, or a missing or unreachable one, through it.
    explicit RecordingHost(std::string location) : location_(std::move(location)) {}

    // Every window call that matters to the order of a run is pushed here as a short word, so a
    // whole run can be compared against one vector such as kIdleAgain.
    std::vector<std::string> events;
    // Starts with one line so a test can tell whether the action cleared the pane (the line is
    // gone) or never touched it (the line is still the only one).
    std::vector<std::string> log{"line of an earlier action"};

    std::string Location() const override { return location_; }
    std::string ArchiveName() const override { return {}; }
    bool SafetyCopyWanted() const override { return false; }
    void ShowRefusal(const std::string& text) override { events.push_back("refusal " + text); }
    void SetFocusTo(FocusTarget target) override {
        events.push_back("focus " + std::to_string(static_cast<int>(target)));
    }
    void EnterBusyState() override { events.push_back("busy"); }
    void LeaveBusyState() override { events.push_back("idle"); }
    void ClearLog() override { log.clear(); }
    void AppendLogLine(const std::string& line) override { log.push_back(line); }
    void RepaintLogNow() override {}
    void ProcessEvents() override { events.push_back("events processed"); }
    void ShowCopyProgress() override { events.push_back("copy progress"); }
    void HideCopyProgress() override { events.push_back("copy progress"); }
    // The gauge is this object through its private base, whose four calls do nothing, so copy
    // progress leaves no trace in events.
    ProgressGauge& CopyGauge() override { return *this; }

private:
    void SetMinValue(int) override {}
    void SetMaxValue(int) override {}
    void SetProgress(int) override {}
    void RepaintNow() override {}

    std::string location_;
};

// What a run that neither refuses nor copies leaves in events: the busy state entered and left
// once.
const std::vector<std::string> kIdleAgain{"busy", "idle"};
const std::string kEarlierLog = "line of an earlier action";

// Ten user indexes: two primary keys, a foreign key, a unique and six plain
// ones. They are made on empty tables and the rows come afterwards, so every
// index's selectivity is stale until something rebuilds it.
const char* kSchema = R"(
create table parent (id integer not null, code integer, name varchar(20),
  constraint pk_parent primary key (id));
create unique index parent_code on parent (code);
create index parent_name on parent (name);
create table child (id integer not null, parent_id integer, qty integer, note varchar(20),
  constraint pk_child primary key (id),
  constraint fk_child_parent foreign key (parent_id) references parent (id));
create index child_qty on child (qty);
create descending index child_qty_desc on child (qty);
create index child_note on child (note);
create index child_combo on child (parent_id, qty);
create table loose (a integer);
create index loose_a on loose (a);
commit;
)";

// Rows first..last in every table, each value distinct.
std::string Rows(int first, int last) {
    // The terminator is switched to ^ because the block's own statements end in ';'. Each pass
    // inserts the parent row before the child that points at it, so the foreign key holds; Rows(6,
    // 40) adds ids 6 through 40 to each of the three tables.
    return "set term ^;\n"
           "execute block as declare i integer = " + std::to_string(first) + "; begin\n"
           "  while (i <= " + std::to_string(last) + ") do begin\n"
           "    insert into parent values (:i, :i, 'p' || :i);\n"
           "    insert into child values (:i, :i, :i, 'n' || :i);\n"
           "    insert into loose values (:i);\n"
           "    i = i + 1;\n"
           "  end\n"
           "end^\n"
           "set term ;^\n"
           "commit;\n";
}

// One line per user index: its name, its inactive flag with null read as 0, and its stored
// selectivity, so a rebuilt index shows up as a changed line.
const char* kUserIndexes =
    "select trim(rdb$index_name) || ' ' || coalesce(rdb$index_inactive, 0) || ' ' ||"
    " rdb$statistics from rdb$indices where rdb$system_flag = 0 order by rdb$index_name;";
const char* kInactiveUserIndexes =
    "select trim(rdb$index_name) from rdb$indices where rdb$system_flag = 0"
    " and rdb$index_inactive = 1 order by 1;";
const char* kSystemIndexes =
    "select trim(rdb$index_name) || ' ' || coalesce(rdb$index_inactive, 0) || ' ' ||"
    " rdb$statistics from rdb$indices where rdb$system_flag = 1 order by rdb$index_name;";
// Counts user attachments other than this isql session's own, so 0 means nothing else is attached.
const char* kOtherAttachments =
    "select count(*) from mon$attachments where mon$system_flag = 0"
    " and mon$attachment_id <> current_connection;";

// isql's output as its non-empty lines, without the blanks that pad a column.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // start moves one past each newline, so a trailing newline ends the loop without an extra
    // empty line, and a last line without a newline ends at the text's end.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // For a line of only blanks find_last_not_of gives npos, npos + 1 wraps to 0, the whole
        // line is erased and then skipped.
        line.erase(line.find_last_not_of(" \r") + 1);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The inactive user indexes by name, comma-separated.
std::string InactiveUserIndexes(const std::string& database) {
    std::string names;
    for (const std::string& name : Lines(QueryIsql(database, kInactiveUserIndexes)))
        names += (names.empty() ? "" : ",") + name;
    return names;
}

class ActivateIndexesTest : public ::testing::Test {
protected:
    // Exports the user and password to the environment once, before any test, for isql and for the
    // profiles the tests build.
    static void SetUpTestSuite() { testing::SysdbaPassword(); }

    // The schema restored with every index inactive (the only way to have a
    // constraint's index inactive), then all but three made active again:
    // the foreign key's, a plain one and a unique one stay inactive.
    std::string DatabaseWithThreeInactive() {
        const std::string source = folder_.File("source.fdb");
        const std::string archive = folder_.File("source.gbk");
        const std::string database = folder_.File("baza.fdb");
        // Five rows go in before the backup so the restored tables are not empty.
        testing::CreateDatabase(source, kSchema + Rows(1, 5));
        std::string output;
        // Both gbak runs go through localhost, so the server itself reads and writes the files in
        // the folder.
        EXPECT_EQ(RunCommand("gbak -b localhost:" + source + " " + archive, &output), 0) << output;
        EXPECT_EQ(RunCommand("gbak -c -i " + archive + " localhost:" + database, &output), 0)
            << output;
        // Activating the seven rebuilds them, and only then come rows 6 to 40, so even the active
        // indexes have stale selectivity and the three inactive ones cover none of the new rows.
        RunIsql(database,
                "alter index pk_parent active; alter index pk_child active;"
                " alter index child_qty active; alter index child_qty_desc active;"
                " alter index child_combo active; alter index parent_name active;"
                " alter index loose_a active; commit;" +
                    Rows(6, 40));
        // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
        // value; a wrong setup is reported and the test goes on.
        EXPECT_EQ(InactiveUserIndexes(database), "CHILD_NOTE,FK_CHILD_PARENT,PARENT_CODE");
        return database;
    }

    // Turns any exception into its what() text and a normal return into an empty string, so a
    // refusal shown in the window (empty) and a raised error (text) can be told apart.
    static std::string Run(RecordingHost& window, TDMPodaci& profile) {
        try {
            CheckAndActivateIndexes(window, profile);
        } catch (const std::exception& raised) {
            return raised.what();
        }
        return {};
    }

    ServerFolder folder_;
};

TEST_F(ActivateIndexesTest, ThreeInactiveOfTenActivatesThemAllWhileOthersStayConnected) {
    const std::string database = DatabaseWithThreeInactive();
    // Ten lines, one per user index, kept to compare with the state after the run.
    const std::vector<std::string> before = Lines(QueryIsql(database, kUserIndexes));
    ASSERT_EQ(before.size(), 10u);
    const std::string systemBefore = QueryIsql(database, kSystemIndexes);

    TDMPodaci profile;
    RecordingHost window(database);
    {
        // Another attachment stays open for the whole run, and the action must work while it is
        // present.
        testing::HeldConnection other(database);
        EXPECT_EQ(Run(window, profile), "");
        // The server still serves the database to everyone else.
        EXPECT_EQ(QueryIsql(database, "select count(*) from child;"), "40");
        // The query leaves out its own attachment, so 1 means only the held connection remains and
        // the action's own has closed.
        EXPECT_EQ(QueryIsql(database, kOtherAttachments), "1") << "only the held connection";
    }

    // The count line, a blank line and the final line; the earlier line is gone, so the pane was
    // cleared first.
    EXPECT_EQ(window.log, (std::vector<std::string>{"Broj neaktivnih indexa: 3", "",
                                                    "SVI INDEXI SU AKTIVIRANI!"}));
    EXPECT_EQ(window.events, kIdleAgain);
    EXPECT_FALSE(profile.IBaza.Connected());
    EXPECT_FALSE(profile.ITransaction.Active());

    EXPECT_EQ(InactiveUserIndexes(database), "");
    // Every user index was rebuilt, the active ones too: each selectivity is new.
    const std::vector<std::string> after = Lines(QueryIsql(database, kUserIndexes));
    ASSERT_EQ(after.size(), before.size());
    // Every line must differ: the three formerly inactive ones by their flag, the seven active
    // ones by a selectivity that now counts all 40 rows.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]);
    // System indexes are neither rebuilt nor changed.
    EXPECT_EQ(QueryIsql(database, kSystemIndexes), systemBefore);

    // The rebuilt foreign key works again.
    EXPECT_THROW(RunIsql(database, "insert into child values (99, 999, 1, 'x');"),
                 std::runtime_error);
}

TEST_F(ActivateIndexesTest, NoneInactiveOnlyCountsAndChangesNothing) {
    const std::string database = folder_.File("baza.fdb");
    // Rows go into this fresh database while every index is active, so none is inactive.
    testing::CreateDatabase(database, kSchema + Rows(1, 5));
    const std::string before = QueryIsql(database, kUserIndexes);
    const std::string systemBefore = QueryIsql(database, kSystemIndexes);

    TDMPodaci profile;
    RecordingHost window(database);
    EXPECT_EQ(Run(window, profile), "");

    // Only the count line: the earlier line was cleared, and with nothing to do no other line
    // follows.
    EXPECT_EQ(window.log, std::vector<std::string>{"Broj neaktivnih indexa: 0"});
    EXPECT_EQ(window.events, kIdleAgain);
    // No index was rebuilt: the stale selectivities are still there.
    EXPECT_EQ(QueryIsql(database, kUserIndexes), before);
    EXPECT_EQ(QueryIsql(database, kSystemIndexes), systemBefore);
    EXPECT_FALSE(profile.IBaza.Connected());
    // Zero: the action's connection is closed even when it had nothing to do.
    EXPECT_EQ(QueryIsql(database, kOtherAttachments), "0");

    // A second run on the same profile connects afresh.
    RecordingHost again(database);
    EXPECT_EQ(Run(again, profile), "");
    EXPECT_EQ(again.log, std::vector<std::string>{"Broj neaktivnih indexa: 0"});
}

TEST_F(ActivateIndexesTest, MissingFileIsRefusedBeforeAnythingElse) {
    TDMPodaci profile;
    RecordingHost window(folder_.File("nema.fdb"));
    // A refusal is not an exception, so Run returns an empty string.
    EXPECT_EQ(Run(window, profile), "");
    // No busy or idle entry: the refusal comes before the busy state, followed by focus moved to
    // FocusTarget::Location.
    EXPECT_EQ(window.events, (std::vector<std::string>{
                                 "refusal Baza ne postoji!",
                                 "focus " + std::to_string(static_cast<int>(FocusTarget::Location))}));
    // The log pane keeps its earlier line untouched.
    EXPECT_EQ(window.log, std::vector<std::string>{kEarlierLog});
}

// Every failure to connect gives the one refusal, after the busy state, with
// the log pane as it was.
TEST_F(ActivateIndexesTest, FailedConnectShowsOnlyTheRefusal) {
    const std::string database = folder_.File("baza.fdb");
    // One inactive index, so a connection that got through would have work to do; it is checked
    // still inactive at the end.
    testing::CreateDatabase(database, "create table t (a integer); create index t_a on t (a);"
                                      " alter index t_a inactive;");
    // A UNC location whose server does not exist, held by a file of that
    // very name here so that the existence check lets it through.
    const std::string unreachable = "\\\\nohost.invalid\\D\\baza.fdb";
    // On this system backslashes are plain file-name characters, so this writes a file literally
    // named like the UNC path inside the folder.
    std::ofstream(folder_.File(unreachable)) << "x";

    const struct {
        const char* name;
        std::string location;
        std::optional<std::string> password;
    } cases[] = {
        {"wrong password", database, std::string("not-the-password")},
        {"server not reachable", unreachable, std::nullopt},
    };
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Working inside the folder makes the relative UNC-like name resolve to that file; the old
    // directory is restored after the loop.
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    const std::string password = testing::SysdbaPassword();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrong password is in the environment only while the profile is constructed; the
        // right one is back before the action and the later isql query run.
        if (c.password) setenv("ISC_PASSWORD", c.password->c_str(), 1);
        TDMPodaci profile;
        setenv("ISC_PASSWORD", password.c_str(), 1);

        RecordingHost window(c.location);
        EXPECT_EQ(Run(window, profile), "");
        // Here busy and idle come before the refusal, so the refusal is shown only after the busy
        // state has ended.
        EXPECT_EQ(window.events,
                  (std::vector<std::string>{"busy", "idle", "refusal Ne mogu se spojiti na bazu!"}));
        EXPECT_EQ(window.log, std::vector<std::string>{kEarlierLog});
        EXPECT_FALSE(profile.IBaza.Connected());
    }
    ASSERT_EQ(chdir(here), 0);
    // Neither failed attempt changed the database.
    EXPECT_EQ(InactiveUserIndexes(database), "T_A");
}

TEST_F(ActivateIndexesTest, RejectedActivationRaisesTheServersWordsAndLeavesNoConnection) {
    const std::string database = folder_.File("baza.fdb");
    // The unique index is made inactive before two equal rows go in, so activating it must fail on
    // the duplicate.
    testing::CreateDatabase(database,
                            "create table t (a integer); create unique index t_a on t (a);"
                            " commit; alter index t_a inactive; commit;"
                            " insert into t values (1); insert into t values (1);");

    TDMPodaci profile;
    RecordingHost window(database);
    const std::string raised = Run(window, profile);

    // The raised text carries the server's own message.
    EXPECT_NE(raised.find("attempt to store duplicate value"), std::string::npos) << raised;
    // The count is logged before the failed activation, and nothing after it.
    EXPECT_EQ(window.log, std::vector<std::string>{"Broj neaktivnih indexa: 1"});
    EXPECT_EQ(window.events, kIdleAgain);
    EXPECT_FALSE(profile.IBaza.Connected());
    EXPECT_FALSE(profile.ITransaction.Active());
    EXPECT_EQ(QueryIsql(database, kOtherAttachments), "0");
    EXPECT_EQ(InactiveUserIndexes(database), "T_A") << "nothing half-done";
    // The database is dropped through the server before the folder holding it is removed.
    RunIsql(database, "drop database;");
}

// The count comes back as whatever integer the server chose; a column is
// found by its alias in any letter case.
TEST_F(ActivateIndexesTest, QueryColumnsReadAsIntegers) {
    const std::string database = folder_.File("baza.fdb");
    testing::CreateDatabase(database);
    TDMPodaci profile;
    // The name goes through ServerDatabaseName, so this connection is made via localhost like the
    // action's.
    profile.IBaza.DatabaseName = ServerDatabaseName(database);
    profile.IBaza.Open();
    SqlDataset& query = profile.PregledBaze;
    query.SQL =
        "select cast(7 as smallint) as Mali, cast(70000 as integer) as srednji,"
        " count(*) as broj, cast(12.75 as numeric(9,2)) as skalirani,"
        " cast(3.9 as double precision) as realni, cast(null as integer) as prazni,"
        " 'x' as tekst from rdb$database";
    query.Open();
    // Opening the query started the profile's transaction.
    EXPECT_TRUE(profile.ITransaction.Active());
    EXPECT_FALSE(query.Eof());
    const struct {
        const char* alias;
        std::int64_t expected;
    } cases[] = {{"mali", 7},       {"SREDNJI", 70000}, {"Broj", 1},
                 {"skalirani", 12}, {"realni", 3},      {"prazni", 0}};
    // 12.75 gives 12 and 3.9 gives 3, so fractions are cut off, not rounded; a null reads as 0;
    // and each alias is asked for in a different letter case than it was written.
    for (const auto& c : cases) EXPECT_EQ(query.FieldAsInteger(c.alias), c.expected) << c.alias;
    // A text column and an alias that is not in the query both throw Error.
    EXPECT_THROW(query.FieldAsInteger("tekst"), Error);
    EXPECT_THROW(query.FieldAsInteger("nema"), Error);
    // rdb$database has one row, so one Next reaches the end.
    query.Next();
    EXPECT_TRUE(query.Eof());
    query.Close();
    EXPECT_TRUE(profile.ITransaction.Active()) << "closing the query keeps the transaction";
    profile.IBaza.Close();
    // Closing the connection ends the transaction that closing the query kept.
    EXPECT_FALSE(profile.ITransaction.Active());
    EXPECT_EQ(QueryIsql(database, kOtherAttachments), "0");
}

}  // namespace
}  // namespace kalvetor
