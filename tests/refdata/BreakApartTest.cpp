/*
 * Checks TBreakApart, which cuts BaseString into Pieces at BreakString and joins Pieces back into
 * BaseString. A parameterized table covers splitting and another covers joining, and hand-written
 * tests cover double-quote mode. Every test sets the public fields first and only then calls
 * BreakApart or ReverseBreakApart, so the options must be in place before the call. The static
 * Split and Join helpers are checked separately to show that quotes are plain text when the mode
 * is off.
 */
#include "refdata/BreakApart.h"

#include <gtest/gtest.h>

namespace {

// One splitting case: the input, the separator, the two options and the pieces expected. PrintTo
// makes gtest print only the case name instead of dumping every field.
struct SplitCase {
    const char* name;
    QString text;
    QString separator;
    bool allowEmpty;
    bool caseSensitive;
    QStringList expected;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class BreakApartSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(BreakApartSplit, CutsAtEverySeparator) {
    const SplitCase& c = GetParam();
    TBreakApart splitter;
    // A stale piece shows that BreakApart replaces the list rather than appending to it. In
    // EmptyStringNoPiece, for example, a leftover "left over" would break the expected empty list.
    splitter.Pieces = {"left over"}; // a new cut starts from scratch
    splitter.BaseString = c.text;
    splitter.BreakString = c.separator;
    splitter.AllowEmptyString = c.allowEmpty;
    splitter.CaseSensitive = c.caseSensitive;
    splitter.BreakApart();
    EXPECT_EQ(splitter.Pieces, c.expected);
    EXPECT_EQ(splitter.BaseString, c.text) << "cutting leaves the string alone";
}

// The name generator makes a failure read as
// Cases/BreakApartSplit.CutsAtEverySeparator/LongSeparator rather than an index. In LongSeparator,
// "a//b/c//" cut at "//" gives "a", "b/c" and a trailing empty piece, which is dropped because
// empties are not allowed. An empty separator never matches, so the whole text stays one piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakApartSplit,
    testing::Values(
        SplitCase{"EmptyPiecesDropped", "a,,b,", ",", false, false, {"a", "b"}},
        SplitCase{"EmptyPiecesKept", "a,,b,", ",", true, false, {"a", "", "b", ""}},
        SplitCase{"LeadingSeparatorKept", ",a", ",", true, false, {"", "a"}},
        SplitCase{"EmptyStringNoPiece", "", ",", false, false, {}},
        SplitCase{"EmptyStringOneEmptyPiece", "", ",", true, false, {""}},
        SplitCase{"EmptySeparatorWholeString", "a,b", "", false, false, {"a,b"}},
        SplitCase{"NoSeparatorInText", "abc", "/", false, false, {"abc"}},
        SplitCase{"LongSeparator", "a//b/c//", "//", false, false, {"a", "b/c"}},
        SplitCase{"CommaSpace", "a, b,c", ", ", false, false, {"a", "b,c"}},
        // A letters-only separator ignores case unless asked; pieces keep their letters.
        SplitCase{"LetterSeparatorIgnoresCase",
                  "RockANDPopandJazz",
                  "and",
                  false,
                  false,
                  {"Rock", "Pop", "Jazz"}},
        SplitCase{"LetterSeparatorCaseSensitive",
                  "RockANDPopandJazz",
                  "and",
                  false,
                  true,
                  {"RockANDPop", "Jazz"}},
        // Any non-letter in the separator makes the search exact.
        SplitCase{
            "MixedSeparatorAlwaysExact", "a FtX b ftx c", " ftx ", false, false, {"a FtX b", "c"}},
        SplitCase{"AccentedLetterSeparator",
                  QString::fromUtf8("xÉy"),
                  QString::fromUtf8("é"),
                  false,
                  false,
                  {"x", "y"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One joining case: the pieces, the separator, whether empty pieces count, and the joined text
// expected.
struct JoinCase {
    const char* name;
    QStringList pieces;
    QString separator;
    bool allowEmpty;
    QString expected;
    friend void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
};

class BreakApartJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(BreakApartJoin, JoinsWithSeparator) {
    const JoinCase& c = GetParam();
    TBreakApart joiner;
    // Stale text in BaseString shows that ReverseBreakApart overwrites it. NoPieces expects "", so
    // a leftover would show.
    joiner.BaseString = "left over";
    joiner.Pieces = c.pieces;
    joiner.BreakString = c.separator;
    joiner.AllowEmptyString = c.allowEmpty;
    joiner.ReverseBreakApart();
    EXPECT_EQ(joiner.BaseString, c.expected);
}

// With AllowEmptyString false, an empty piece adds neither text nor separator, so {"", "a", ""}
// gives "a" with no stray slashes. With it true, {"a", "", "b"} joined by ", " gives "a, , b".
INSTANTIATE_TEST_SUITE_P(
    Cases, BreakApartJoin,
    testing::Values(JoinCase{"EmptyPieceLeftOut", {"a", "", "b"}, ", ", false, "a, b"},
                    JoinCase{"EmptyPieceKept", {"a", "", "b"}, ", ", true, "a, , b"},
                    JoinCase{"LeadingAndTrailingEmpty", {"", "a", ""}, "/", false, "a"},
                    JoinCase{"NoPieces", {}, ",", true, ""},
                    JoinCase{"OnlyEmptyPieces", {"", ""}, ",", false, ""},
                    JoinCase{"SinglePiece", {"x"}, ",", false, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Traced on the input: "b,c" is quoted, so its comma does not cut. In d"" e the quote pair
// vanishes, leaving "d e". Inside quotes, "" stands for one quote character, giving say "hi". The
// two empty pieces from ,, and the final "" are dropped while empties are not allowed.
TEST(BreakApartQuotes, SeparatorBetweenQuotesDoesNotCut) {
    TBreakApart splitter;
    splitter.DoubleQuoteMode = true;
    splitter.BreakString = ",";
    splitter.BaseString = R"(a,"b,c",d"" e,"say ""hi""",,"")";
    splitter.BreakApart();
    EXPECT_EQ(splitter.Pieces, QStringList({"a", "b,c", "d e", "say \"hi\""}));
    // The second call reuses the unchanged BaseString, so only the option differs between the two
    // results.
    splitter.AllowEmptyString = true;
    splitter.BreakApart();
    EXPECT_EQ(splitter.Pieces, QStringList({"a", "b,c", "d e", "say \"hi\"", "", ""}));

    // An unclosed quote runs to the end instead of losing the rest.
    splitter.BaseString = R"(a,"b,c)";
    splitter.BreakApart();
    EXPECT_EQ(splitter.Pieces, QStringList({"a", "b,c"}));
}

// Only pieces holding the separator or a quote get quoted, with inner quotes doubled; plain and
// empty pieces stay bare. The empty last piece leaves the text ending in ", ". Clearing Pieces
// before the cut makes the final equality depend on the cut alone.
TEST(BreakApartQuotes, JoiningQuotesWhatNeedsItAndCutsBackTheSame) {
    const QStringList pieces = {"plain", "with, comma", "with \"quote\"", ""};
    TBreakApart joiner;
    joiner.DoubleQuoteMode = true;
    joiner.AllowEmptyString = true;
    joiner.BreakString = ", ";
    joiner.Pieces = pieces;
    joiner.ReverseBreakApart();
    EXPECT_EQ(joiner.BaseString, R"(plain, "with, comma", "with ""quote""", )");
    joiner.Pieces.clear();
    joiner.BreakApart();
    EXPECT_EQ(joiner.Pieces, pieces);
}

TEST(BreakApartQuotes, OffByDefaultQuotesAreOrdinaryText) {
    // With quote mode off, Split keeps the quote characters inside the pieces. Join adds no quotes
    // around "a,b", so its output would not split back into the same two pieces.
    EXPECT_EQ(TBreakApart::Split(R"("a,b")", ","), QStringList({"\"a", "b\""}));
    EXPECT_EQ(TBreakApart::Join({"a,b", "c"}, ","), "a,b,c");
}

} // namespace
