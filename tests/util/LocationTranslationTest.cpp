// SPDX-License-Identifier: MIT
// Token splitting and the translation of locations into service and SQL addresses.
#include <sys/utsname.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "LocationTranslation.h"

namespace kalvetor {
namespace {

struct TokenCase {
    const char* name;
    std::string text;
    char separator;
    int index;
    std::string expected;
};

class ExtractTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ExtractTokenTest, GivesTheToken) {
    const TokenCase& c = GetParam();
    // Indexes are 1-based, as the table shows.
    EXPECT_EQ(ExtractToken(c.text, c.separator, c.index), c.expected);
}

// A token counts only with a separator after it, which applies to comma and backslash separators.
// With the blank separator, the last word is reachable and runs of blanks merge. In the UNC cases,
// the leading pair of backslashes yields two empty tokens, so "srv01" is third and "D" fourth.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtractTokenTest,
    ::testing::Values(
        // A token counts only when a separator follows it.
        TokenCase{"CommaFirst", "red,green,blue", ',', 1, "red"},
        TokenCase{"CommaSecond", "red,green,blue", ',', 2, "green"},
        TokenCase{"CommaLastWithoutSeparatorIsNeverReturned", "red,green,blue", ',', 3, ""},
        TokenCase{"CommaLastClosedBySeparator", "red,green,blue,", ',', 3, "blue"},
        TokenCase{"EmptyTokenCounts", "red,,blue,", ',', 2, ""},
        TokenCase{"EmptyTokenBeforeFirstSeparator", ",red,", ',', 1, ""},
        TokenCase{"TokenAfterEmptyOne", ",red,", ',', 2, "red"},
        // The blank separator reaches the last word and merges runs of blanks.
        TokenCase{"BlankFirst", "red green blue", ' ', 1, "red"},
        TokenCase{"BlankLastWordReached", "red green blue", ' ', 3, "blue"},
        TokenCase{"BlankRunIsOneSeparator", "red   green", ' ', 2, "green"},
        TokenCase{"BlankLeadingBlanksGiveEmptyFirst", "  red green", ' ', 1, ""},
        TokenCase{"BlankLeadingBlanksShiftWords", "  red green", ' ', 2, "red"},
        TokenCase{"BlankBeyondLastWord", "red green blue", ' ', 4, ""},
        TokenCase{"BlankOnly", " ", ' ', 1, ""},
        // Blanks and control characters around a token are trimmed; bytes of
        // 128 and more are letters and stay.
        TokenCase{"TokenTrimmed", " \tred \r, green ,", ',', 1, "red"},
        TokenCase{"SecondTokenTrimmed", " red ,\x01green\x1f,", ',', 2, "green"},
        TokenCase{"HighBytesAtEndsKept", "\xC8" "ur\xE9,x", ',', 1, "\xC8" "ur\xE9"},
        TokenCase{"HighBytesAroundBlanksKept", " \xA0x\xFF ,", ',', 1, "\xA0x\xFF"},
        TokenCase{"HighBytesWithoutSeparatorKept", " \x80\xFF\t", ',', 1, "\x80\xFF"},
        TokenCase{"HighByteSeparator", "a\xE8" "b\xE8", '\xE8', 2, "b"},
        // Index 0, negative indexes and texts without a separator.
        TokenCase{"IndexZero", "red,green,", ',', 0, ""},
        TokenCase{"IndexZeroWithoutSeparator", "red", ',', 0, ""},
        TokenCase{"NoSeparatorIndexOneTrimmed", "  red green \n", ',', 1, "red green"},
        TokenCase{"NoSeparatorNegativeTrimmed", " red ", ',', -7, "red"},
        TokenCase{"NoSeparatorIndexTwo", "red", ',', 2, ""},
        TokenCase{"EmptyText", "", ',', 1, ""},
        TokenCase{"NegativeWithSeparator", "red,green,", ',', -1, ""},
        // More tokens than there are.
        TokenCase{"TooMany", "red,green,", ',', 3, ""},
        TokenCase{"FarTooMany", "red,green,", ',', INT_MAX, ""},
        TokenCase{"FarTooManyBlank", "red green", ' ', INT_MAX, ""},
        // The server of a UNC path is the third backslash token.
        TokenCase{"UncBeforeLeadingPair", "\\\\srv01\\D\\firma.fdb", '\\', 1, ""},
        TokenCase{"UncBetweenLeadingPair", "\\\\srv01\\D\\firma.fdb", '\\', 2, ""},
        TokenCase{"UncServer", "\\\\srv01\\D\\firma.fdb", '\\', 3, "srv01"},
        TokenCase{"UncShare", "\\\\srv01\\D\\firma.fdb", '\\', 4, "D"}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

// The name that the system gives this machine, read another way than the tool does.
std::string NodeName() {
    // uname fills nodename as a NUL-terminated string. The zeroed struct keeps it empty if the
    // call fails, which the ASSERT below catches.
    utsname names{};
    uname(&names);
    return names.nodename;
}

TEST(LocalComputerNameTest, IsThisMachinesNodeName) {
    ASSERT_FALSE(NodeName().empty());
    EXPECT_EQ(LocalComputerName(), NodeName());
}

struct TranslationCase {
    const char* name;
    std::string location;
    // With nullptr, the expected server is this machine's node name.
    const char* server;  // nullptr: the name of this computer
    std::string databasePath;
    std::string connectionPath;
};

class TranslationTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(TranslationTest, GivesServiceAndConnectionForms) {
    const TranslationCase& c = GetParam();
    // Every case is checked through all three functions against one location.
    EXPECT_EQ(ServiceServerName(c.location), c.server ? std::string(c.server) : NodeName());
    EXPECT_EQ(ServiceDatabasePath(c.location), c.databasePath);
    EXPECT_EQ(SqlConnectionPath(c.location), c.connectionPath);
}

// By these cases, only a location starting with exactly two backslashes is remote.
// "\\srv01\D\rest" gives server "srv01", database path "D:\rest" and connection path
// "\\srv01\D:\rest". Anything else, including a leading blank, forward slashes or one backslash,
// stays unchanged and names this machine.
INSTANTIATE_TEST_SUITE_P(
    Table, TranslationTest,
    ::testing::Values(
        TranslationCase{"Local", "C:\\Baze\\firma.fdb", nullptr, "C:\\Baze\\firma.fdb",
                        "C:\\Baze\\firma.fdb"},
        TranslationCase{"Unc", "\\\\srv01\\D\\Baze\\firma.fdb", "srv01", "D:\\Baze\\firma.fdb",
                        "\\\\srv01\\D:\\Baze\\firma.fdb"},
        TranslationCase{"LongShareName", "\\\\srv01\\data\\Baze\\firma.fdb", "srv01",
                        "data:\\Baze\\firma.fdb", "\\\\srv01\\data:\\Baze\\firma.fdb"},
        TranslationCase{"AdministrativeShare", "\\\\srv01\\D$\\Baze\\firma.fdb", "srv01",
                        "D$:\\Baze\\firma.fdb", "\\\\srv01\\D$:\\Baze\\firma.fdb"},
        TranslationCase{"NoDirectory", "\\\\srv01\\D\\firma.fdb", "srv01", "D:\\firma.fdb",
                        "\\\\srv01\\D:\\firma.fdb"},
        TranslationCase{"ShareOnly", "\\\\srv01\\D", "srv01", "D:", "\\\\srv01\\D:"},
        TranslationCase{"ShareWithTrailingBackslash", "\\\\srv01\\D\\", "srv01", "D:\\",
                        "\\\\srv01\\D:\\"},
        TranslationCase{"MixedCase", "\\\\Srv01\\d\\Baze\\Firma.FDB", "Srv01",
                        "d:\\Baze\\Firma.FDB", "\\\\Srv01\\d:\\Baze\\Firma.FDB"},
        TranslationCase{"RelativeFile", "firma.fdb", nullptr, "firma.fdb", "firma.fdb"},
        TranslationCase{"RelativeFolder", "Baze\\firma.fdb", nullptr, "Baze\\firma.fdb",
                        "Baze\\firma.fdb"},
        TranslationCase{"OneLeadingBackslash", "\\Baze\\firma.fdb", nullptr, "\\Baze\\firma.fdb",
                        "\\Baze\\firma.fdb"},
        TranslationCase{"ForwardSlashes", "//srv01/D/Baze/firma.fdb", nullptr,
                        "//srv01/D/Baze/firma.fdb", "//srv01/D/Baze/firma.fdb"},
        TranslationCase{"Empty", "", nullptr, "", ""},
        TranslationCase{"LeadingBlank", " \\\\srv01\\D\\firma.fdb", nullptr,
                        " \\\\srv01\\D\\firma.fdb", " \\\\srv01\\D\\firma.fdb"},
        TranslationCase{"TrailingBackslashStays", "\\\\srv01\\D\\Baze\\", "srv01", "D:\\Baze\\",
                        "\\\\srv01\\D:\\Baze\\"},
        TranslationCase{"LocalWithForwardSlashes", "/srv/baze/firma.fdb", nullptr,
                        "/srv/baze/firma.fdb", "/srv/baze/firma.fdb"},
        TranslationCase{"HighBytesInNames", "\\\\\xC8" "ur\\\xD0\\Baze\\\xE6" "a.fdb",
                        "\xC8" "ur", "\xD0:\\Baze\\\xE6" "a.fdb",
                        "\\\\\xC8" "ur\\\xD0:\\Baze\\\xE6" "a.fdb"}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) {
        // Test names come from the case's name field, so each row shows up under its own label.
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace kalvetor
