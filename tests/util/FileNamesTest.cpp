// SPDX-License-Identifier: MIT
// Extension, archive file name and dated safety copy name of a location.
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "FileNames.h"

namespace kalvetor {
namespace {

// One location, with its expected extension and the archive name derived from it.
struct NameCase {
    const char* name;
    std::string location;
    std::string extension;
    std::string archive;
};

class ExtensionTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExtensionTest, ExtensionAndArchiveName) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ExtensionOf(c.location), c.extension);
    // Rebuilding the location proves WithoutExtension and ExtensionOf split at the same point.
    EXPECT_EQ(WithoutExtension(c.location) + c.extension, c.location);
    // The archive name swaps the extension for ".gbk" and keeps everything else, including its
    // case.
    EXPECT_EQ(ArchiveFileName(c.location), c.archive);
}

// By the table, the extension starts at the last dot after the last slash, backslash or colon. So
// "a.b:c" has none, "db." has ".", and "/srv/.db" has ".db", giving "/srv/.gbk".
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionTest,
    ::testing::Values(
        NameCase{"Plain", "C:\\data\\db.fdb", ".fdb", "C:\\data\\db.gbk"},
        NameCase{"CaseIrrelevant", "C:\\data\\DB.GDB", ".GDB", "C:\\data\\DB.gbk"},
        NameCase{"OnlyLastReplaced", "C:\\data\\db.old.fdb", ".fdb", "C:\\data\\db.old.gbk"},
        NameCase{"DotInFolderOnly", "C:\\data.old\\db", "", "C:\\data.old\\db.gbk"},
        NameCase{"NoExtension", "C:\\data\\db", "", "C:\\data\\db.gbk"},
        NameCase{"FinalDot", "db.", ".", "db.gbk"},
        NameCase{"DriveOnly", "C:", "", "C:.gbk"},
        NameCase{"ColonAfterDot", "a.b:c", "", "a.b:c.gbk"},
        NameCase{"UncShare", "\\\\srv01\\D\\Baze\\firma.fdb", ".fdb",
                 "\\\\srv01\\D\\Baze\\firma.gbk"},
        NameCase{"Empty", "", "", ".gbk"},
        NameCase{"DotOnly", ".", ".", ".gbk"},
        // "/" separates folders on this system just as "\" does.
        NameCase{"SlashAfterDotDriveForm", "C:/data.old/db", "", "C:/data.old/db.gbk"},
        NameCase{"SlashAfterDot", "/srv/data.old/db", "", "/srv/data.old/db.gbk"},
        NameCase{"SlashPathWithExtension", "/srv/data.old/db.fdb", ".fdb", "/srv/data.old/db.gbk"},
        NameCase{"HiddenFileInFolder", "/srv/.db", ".db", "/srv/.gbk"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Builds a tm from calendar fields. tm_year counts from 1900 and tm_mon from 0, so At(2024, 3, 7,
// 9, 5, 2) sets tm_year 124 and tm_mon 2. Other fields stay zero.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

struct SafetyCase {
    const char* name;
    std::string location;
    std::tm time;
    std::string expected;
};

class SafetyCopyNameTest : public ::testing::TestWithParam<SafetyCase> {};

TEST_P(SafetyCopyNameTest, StampGoesBeforeTheExtension) {
    const SafetyCase& c = GetParam();
    EXPECT_EQ(SafetyCopyName(c.location, c.time), c.expected);
}

// 2024-03-07 09:05:02 becomes the stamp "-20240307-090502".
const std::tm kMorning = At(2024, 3, 7, 9, 5, 2);

// The stamp is inserted where the extension starts, by the same rule as the archive name. Hours
// are 24-hour (OnePm gives 13), and each field is zero-padded.
INSTANTIATE_TEST_SUITE_P(
    Table, SafetyCopyNameTest,
    ::testing::Values(
        SafetyCase{"Local", "C:\\Baze\\firma.fdb", kMorning, "C:\\Baze\\firma-20240307-090502.fdb"},
        SafetyCase{"Unc", "\\\\srv01\\D\\Baze\\firma.fdb", kMorning,
                   "\\\\srv01\\D\\Baze\\firma-20240307-090502.fdb"},
        SafetyCase{"TwoDots", "C:\\Baze\\firma.old.fdb", kMorning,
                   "C:\\Baze\\firma.old-20240307-090502.fdb"},
        SafetyCase{"NoExtension", "C:\\Baze\\firma", kMorning, "C:\\Baze\\firma-20240307-090502"},
        SafetyCase{"DotInFolderOnly", "C:\\Baze.stare\\firma", kMorning,
                   "C:\\Baze.stare\\firma-20240307-090502"},
        SafetyCase{"DotInSlashFolderOnly", "/srv/baze.stare/firma", kMorning,
                   "/srv/baze.stare/firma-20240307-090502"},
        SafetyCase{"SlashPath", "/srv/baze/firma.FDB", kMorning,
                   "/srv/baze/firma-20240307-090502.FDB"},
        SafetyCase{"Afternoon", "db.fdb", At(2024, 12, 31, 23, 59, 58), "db-20241231-235958.fdb"},
        SafetyCase{"Midnight", "db.fdb", At(2025, 1, 1, 0, 0, 0), "db-20250101-000000.fdb"},
        SafetyCase{"OnePm", "db.fdb", At(2024, 10, 10, 13, 10, 10),
                   "db-20241010-131010.fdb"},
        SafetyCase{"Empty", "", kMorning, "-20240307-090502"}),
    [](const ::testing::TestParamInfo<SafetyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kalvetor
