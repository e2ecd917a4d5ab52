/*
 * Checks TFlatFile, a table read from text lines that each give a value and optional value data
 * separated by a tab. # starts a comment at the start of a line or inside the data field.
 * Initialize reads the file named by SetFileName and rebuilds Entries. Lookups, regex searches
 * into SearchResults, volatile additions and Persist then work on that in-memory table. The tests
 * cover line parsing, encodings, load failures, each lookup's case and match rules, and writing
 * back.
 */
#include "refdata/FlatFile.h"
#include "support/Error.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Entries = std::vector<TFlatFileData>;

// Writes the bytes to test.def and loads it. The file stays on disk, so dir must outlive any use
// of the file name.
TFlatFile LoadBytes(const TempDir& dir, const QByteArray& bytes) {
    TFlatFile file;
    file.SetFileName(dir.Write("test.def", bytes));
    file.Initialize();
    return file;
}

// One parsing case: raw file bytes and the entries expected, as value and value data.
struct LineCase {
    const char* name;
    QByteArray bytes;
    Entries expected;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class FlatFileLines : public testing::TestWithParam<LineCase> {};

TEST_P(FlatFileLines, GiveTheseEntries) {
    TempDir dir;
    const TFlatFile file = LoadBytes(dir, GetParam().bytes);
    // Values must give the Value fields of Entries in the same order, so the expected list is
    // derived from the expected entries.
    EXPECT_EQ(file.Entries(), GetParam().expected);
    QStringList values;
    for (const TFlatFileData& entry : GetParam().expected)
        values.append(entry.Value);
    EXPECT_EQ(file.Values(), values);
}

// In Example, the comment line and the blank line give no entry. "Hip-Hop\tRap # old name" gives
// data "Rap ": the # ends the data and the space before it is kept. CR, LF and CRLF each end a
// line, and a last line without an end still counts. Runs of separators count as one boundary and
// empty fields are skipped, so "\tx" makes x the value. Only the first two fields are used.
INSTANTIATE_TEST_SUITE_P(
    Rules, FlatFileLines,
    testing::Values(LineCase{"Example",
                             "# genre list\r\nRock\r\nHip-Hop\tRap # old name\r\n\r\n",
                             {{"Rock", ""}, {"Hip-Hop", "Rap "}}},
                    LineCase{"EveryLineEnd",
                             "a\tA\rb\tB\nc\tC\r\nd",
                             {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", ""}}},
                    LineCase{"DoubleSeparator", "Rock\t\tx", {{"Rock", "x"}}},
                    LineCase{"LeadingSeparator", "\tx", {{"x", ""}}},
                    LineCase{"OnlySeparators", "\t\t\t\nRock", {{"Rock", ""}}},
                    LineCase{"TrailingSeparator", "Rock\t", {{"Rock", ""}}},
                    LineCase{"ThirdFieldIgnored", "a\tb\tc", {{"a", "b"}}},
                    LineCase{"HashAloneInData", "Rock\t#", {{"Rock", ""}}},
                    LineCase{"HashFirstInData", "Rock\t#x", {{"Rock", ""}}},
                    LineCase{"HashInsideData", "Rock\ta#b#c", {{"Rock", "a"}}},
                    LineCase{"HashInValueStays", "Ro#ck\tx", {{"Ro#ck", "x"}}},
                    LineCase{"IndentedHashIsAValue", "  # note", {{"  # note", ""}}},
                    LineCase{"SpacesAreNotEmpty", "   \n", {{"   ", ""}}},
                    LineCase{"NothingTrimmed", " a \t b ", {{" a ", " b "}}},
                    LineCase{"DuplicatesStay", "Rock\t1\nRock\t2", {{"Rock", "1"}, {"Rock", "2"}}},
                    LineCase{"EmptyFile", "", {}},
                    LineCase{"Utf8WithMark",
                             "\xEF\xBB\xBF"
                             "Caf\xC3\xA9\tna\xC3\xAFve",
                             {{QString::fromUtf8("Café"), QString::fromUtf8("naïve")}}},
                    LineCase{"Utf16LeWithMark",
                             QByteArray("\xFF\xFE"
                                        "A\0\t\0\xE9\0",
                                        8),
                             {{"A", QString::fromUtf8("é")}}},
                    // Without a mark: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
                    LineCase{"Utf8WithoutMark", "Caf\xC3\xA9", {{QString::fromUtf8("Café"), ""}}},
                    LineCase{"Windows1252WithoutMark",
                             "Caf\xE9\t\x80",
                             {{QString::fromUtf8("Café"), QString::fromUtf8("€")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is not an error: the table is simply empty.
TEST(FlatFileLoad, MissingFileGivesEmptyTableWithoutError) {
    TempDir dir;
    TFlatFile file;
    file.SetFileName(dir.File("absent.def"));
    EXPECT_NO_THROW(file.Initialize());
    EXPECT_EQ(file.Count(), 0);
}

// Reloading after the file is gone clears the entries and also the results of the earlier search.
TEST(FlatFileLoad, FileGoneSinceLastLoadEmptiesTable) {
    TempDir dir;
    TFlatFile file = LoadBytes(dir, "Rock\nPop");
    ASSERT_EQ(file.Count(), 2);
    ASSERT_EQ(file.SearchValue("o", false), 2);
    QFile::remove(file.FileName());
    file.Initialize();
    EXPECT_EQ(file.Count(), 0);
    EXPECT_TRUE(file.Values().isEmpty());
    EXPECT_TRUE(file.SearchResults().isEmpty());
}

// Initialize throws TError yet still empties the table, so a caller that catches the error sees no
// old data.
TEST(FlatFileLoad, UnreadableFileThrowsAndLeavesTableEmpty) {
    TempDir dir;
    TFlatFile file = LoadBytes(dir, "Rock");
    // A folder in the file's place exists but cannot be read as a file (also for root).
    QDir().mkpath(dir.File("folder.def"));
    file.SetFileName(dir.File("folder.def"));
    EXPECT_THROW(file.Initialize(), TError);
    EXPECT_EQ(file.Count(), 0);
    EXPECT_TRUE(file.Values().isEmpty());
}

// Loading must not rewrite the file, even where it holds comments and odd separators.
TEST(FlatFileLoad, ReadingLeavesTheFileUntouched) {
    TempDir dir;
    const QByteArray bytes("# c\r\n\tx\r\nRock\t\t#\n");
    LoadBytes(dir, bytes);
    EXPECT_EQ(dir.Read("test.def"), bytes);
}

TEST(FlatFileLoad, OtherSeparator) {
    TempDir dir;
    TFlatFile file;
    // Once ";" is the separator, a tab is ordinary text and ";;" counts as one boundary.
    file.SetSeparator(";");
    file.SetFileName(dir.Write("semi.def", "a;;b\tc;d"));
    file.Initialize();
    EXPECT_EQ(file.Entries(), (Entries{{"a", "b\tc"}}));
}

class FlatFileLookups : public testing::Test {
protected:
    // Rock appears twice (r1, r2), Jazz has no data, and Électro is built from UTF-8 to get the
    // accented capital. The seven entries take indexes 0 to 6.
    void SetUp() override {
        file = LoadBytes(dir, "Rock\tr1\n"
                              "Hip-Hop\tRap\n"
                              "Rock\tr2\n"
                              "AB*D\twild\n"
                              "Pop\tRap Music\n"
                              "Jazz\n" +
                                  QString::fromUtf8("Électro\télec\n").toUtf8());
    }
    TempDir dir;
    TFlatFile file;
};

// GetValueData matches the whole value, case-sensitively, and returns the first match's data.
// Values still keeps both Rock entries.
TEST_F(FlatFileLookups, GetValueDataIsExactAndFirstWins) {
    EXPECT_EQ(file.GetValueData("Rock"), "r1");
    EXPECT_EQ(file.GetValueData("rock"), "");
    EXPECT_EQ(file.GetValueData("Roc"), "");
    EXPECT_EQ(file.GetValueData("Jazz"), "");
    EXPECT_EQ(file.Values().count("Rock"), 2);
}

// Case folding covers accented capitals, so É matches é, but accents are not stripped.
TEST_F(FlatFileLookups, IndexOfValueIgnoresCase) {
    EXPECT_EQ(file.IndexOfValue("rock"), 0);
    EXPECT_EQ(file.IndexOfValue("HIP-HOP"), 1);
    EXPECT_EQ(file.IndexOfValue(QString::fromUtf8("éLECTRO")), 6);
    EXPECT_EQ(file.IndexOfValue("Electro"), -1) << "case is ignored, accents are not";
    EXPECT_EQ(file.IndexOfValue("Roc"), -1);
    EXPECT_TRUE(file.ContainsValue("JAZZ"));
}

// GetValue looks up by data: an equal data field wins over one that merely contains the text. So
// "Rap" finds Hip-Hop even though Pop's "Rap Music" contains it too. "rap music" finds nothing
// because the match is case-sensitive.
TEST_F(FlatFileLookups, GetValuePrefersEqualDataThenContainedData) {
    EXPECT_EQ(file.GetValue("Rap"), "Hip-Hop");
    EXPECT_EQ(file.GetValue("Music"), "Pop");
    EXPECT_EQ(file.GetValue("r2"), "Rock");
    EXPECT_EQ(file.GetValue("rap music"), "");
}

// An index past the end or below zero gives an empty string instead of failing.
TEST_F(FlatFileLookups, ByIndexOutsideTableIsEmpty) {
    EXPECT_EQ(file.GetValueByIndex(0), "Rock");
    EXPECT_EQ(file.GetValueDataByIndex(2), "r2");
    EXPECT_EQ(file.GetValueByIndex(6), QString::fromUtf8("Électro"));
    EXPECT_EQ(file.GetValueByIndex(7), "");
    EXPECT_EQ(file.GetValueByIndex(-1), "");
    EXPECT_EQ(file.GetValueDataByIndex(7), "");
}

// The wildcard stored in a table value matches any one character of the query, and also itself.
// Lengths must be equal and case counts. After SetWildcard('?') the * in AB*D is literal.
TEST_F(FlatFileLookups, WildcardMatchesOneCharacterOfSameLength) {
    EXPECT_EQ(file.GetValueDataWildcard("ABCD"), "wild");
    EXPECT_EQ(file.GetValueDataWildcard("AB*D"), "wild");
    EXPECT_EQ(file.GetValueDataWildcard("ABCDE"), "");
    EXPECT_EQ(file.GetValueDataWildcard("ABD"), "");
    EXPECT_EQ(file.GetValueDataWildcard("abcd"), "");
    EXPECT_EQ(file.GetValueDataWildcard("Rock"), "r1");
    file.SetWildcard(u'?');
    EXPECT_EQ(file.GetValueDataWildcard("ABCD"), "");
}

// The second argument makes the regex case-sensitive when true. Each search replaces SearchResults
// with the other field of each hit in table order: data for SearchValue, values for
// SearchValueData.
TEST_F(FlatFileLookups, SearchesCollectTheOtherFieldInOrder) {
    EXPECT_EQ(file.SearchValue("^r", false), 2);
    EXPECT_EQ(file.SearchResults(), QStringList({"r1", "r2"}));
    EXPECT_EQ(file.SearchValue("^r", true), 0);
    EXPECT_TRUE(file.SearchResults().isEmpty());
    EXPECT_EQ(file.SearchValueData("^rap", false), 2);
    EXPECT_EQ(file.SearchResults(), QStringList({"Hip-Hop", "Pop"}));
    EXPECT_EQ(file.SearchValueData("Music$", true), 1);
    EXPECT_EQ(file.SearchResults(), QStringList({"Pop"}));
    // Entries without value data take part with an empty text.
    EXPECT_EQ(file.SearchValueData("^$", true), 1);
    EXPECT_EQ(file.SearchResults(), QStringList({"Jazz"}));
}

// The first search fills SearchResults, so the empty and invalid patterns visibly clear it while
// returning 0.
TEST_F(FlatFileLookups, EmptyOrInvalidPatternFindsNothing) {
    ASSERT_EQ(file.SearchValue("Rock", true), 2);
    EXPECT_EQ(file.SearchValue("", false), 0);
    EXPECT_TRUE(file.SearchResults().isEmpty());
    EXPECT_EQ(file.SearchValueData("(unclosed", false), 0);
    EXPECT_TRUE(file.SearchResults().isEmpty());
    TFlatFile empty;
    EXPECT_EQ(empty.SearchValue(".*", false), 0);
}

// An empty value is refused. An existing value, matched case-sensitively, is refused unless
// override is true, in which case its data is replaced in place. "rock" therefore becomes a second
// entry.
TEST(FlatFileVolatile, AddsOrOverridesOnlyWhenAllowed) {
    TFlatFile file;
    EXPECT_FALSE(file.AddVolatileData("", "x", true));
    EXPECT_TRUE(file.AddVolatileData("Rock", "1", false));
    EXPECT_FALSE(file.AddVolatileData("Rock", "2", false));
    EXPECT_EQ(file.GetValueData("Rock"), "1");
    EXPECT_TRUE(file.AddVolatileData("Rock", "3", true));
    EXPECT_EQ(file.GetValueData("Rock"), "3");
    EXPECT_TRUE(file.AddVolatileData("rock", "4", false)) << "the match is case-sensitive";
    EXPECT_EQ(file.Values(), QStringList({"Rock", "rock"}));
    EXPECT_EQ(file.Count(), 2);
}

// Each entry is written as value, tab, data and CRLF, even with empty data, in UTF-8 with no
// byte-order mark. Comments are not written back. Reading the file again gives the same entries.
TEST(FlatFilePersist, WritesEveryEntryWithSeparatorAndCrLf) {
    TempDir dir;
    TFlatFile file = LoadBytes(dir, "# dropped comment\nRock\n\xC3\x89lectro\t\xC3\xA9lec\n");
    file.AddVolatileData("Pop", "", false);
    ASSERT_TRUE(file.Persist());
    EXPECT_EQ(dir.Read("test.def"),
              QByteArray("Rock\t\r\n\xC3\x89lectro\t\xC3\xA9lec\r\nPop\t\r\n"));
    TFlatFile reread;
    reread.SetFileName(file.FileName());
    reread.Initialize();
    EXPECT_EQ(reread.Entries(), file.Entries());
}

// Persist returns false and writes nothing when the table is empty or has no file name. It also
// returns false when the target folder is missing, which shows it does not create folders.
TEST(FlatFilePersist, NothingWrittenWithoutEntriesOrName) {
    TempDir dir;
    TFlatFile file = LoadBytes(dir, "# only a comment\n");
    EXPECT_FALSE(file.Persist());
    EXPECT_EQ(dir.Read("test.def"), QByteArray("# only a comment\n"));
    TFlatFile unnamed;
    unnamed.AddVolatileData("Rock", "", false);
    EXPECT_FALSE(unnamed.Persist());
    TFlatFile nowhere;
    nowhere.SetFileName(dir.File("missing/x.def"));
    nowhere.AddVolatileData("Rock", "", false);
    EXPECT_FALSE(nowhere.Persist());
}

} // namespace
