/*
 * Checks DataFileCheck: Defect takes a fetched file's bytes and a TKind and returns an empty
 * string when the bytes may replace a file of that kind. Otherwise it returns a message naming the
 * defect. KindOf picks the kind from the local file name, or else from the table the file feeds.
 * The table covers the accepted encodings, web pages, binary bytes and each kind's count and line
 * rules. The shipped data files are then run through the same check.
 */
#include "refdata/DataFileCheck.h"
#include "BuildInfo.h"
#include "testsupport/QtPrinters.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

using DataFileCheck::TKind;

// n genre names, one a line, under a comment.
QByteArray Genres(int n) {
    // The comment line is not counted as a name, so Genres(25) holds 25 names. That is enough to
    // clear the minimum of 20 that FewGenres expects.
    QByteArray bytes = "# genres\r\n";
    for (int i = 0; i < n; ++i)
        bytes += "Genre " + QByteArray::number(i) + "\r\n";
    return bytes;
}

QByteArray Utf16Le(const QString& text) {
    // WriteBom puts the UTF-16LE byte-order mark ahead of the encoded text.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

// Stands for a sign-in page served instead of the requested file; the check is expected to refuse
// it whatever the kind.
const QByteArray LoginPage = "<!DOCTYPE html>\n<html><head><title>Login</title></head>\n"
                             "<body><form>Room number<input name=room></form></body></html>\n";

struct CheckCase {
    const char* Name;
    TKind Kind;
    QByteArray Bytes;
    const char* Defect; // empty: the bytes may replace a file of the kind
};
// A free PrintTo found by argument lookup, so gtest prints only the case name.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.Name;
}

class DataFileDefect : public testing::TestWithParam<CheckCase> {};

TEST_P(DataFileDefect, IsFoundOrNot) {
    // The message is compared whole, so any change of wording in the checker must be made here
    // too.
    EXPECT_EQ(DataFileCheck::Defect(GetParam().Bytes, GetParam().Kind), GetParam().Defect);
}

// Shared by several rows below.
const char* const WebPage = "The received file is a web page (HTML), not a data file.";
const char* const Binary = "The received file is not text: it holds binary data.";

INSTANTIATE_TEST_SUITE_P(
    Table, DataFileDefect,
    testing::Values(
        CheckCase{"Genres", TKind::GenreList, Genres(25), ""},
        CheckCase{"GenresInUtf16", TKind::GenreList,
                  Utf16Le(QString::fromLatin1(Genres(25)) + "Música\r\n"), ""},
        CheckCase{"GenresInWindows1252", TKind::GenreList, Genres(25) + "M\xFAsica\r\n", ""},
        CheckCase{"GenresWithMoreFields", TKind::GenreList, Genres(25) + "Rock\tx\t# note\r\n", ""},
        CheckCase{"Empty", TKind::Text, "", "The received file is empty."},
        CheckCase{"LoginPage", TKind::GenreList, LoginPage, WebPage},
        CheckCase{"LoginPageAsText", TKind::Text, LoginPage, WebPage},
        CheckCase{"LoginPageWithoutDoctype", TKind::FlatFile,
                  "\r\n  <title>Login</title>\r\n<p>Sign in</p>", WebPage},
        CheckCase{"GenresThenAScript", TKind::GenreList,
                  Genres(25) + "<script>location='/login'</script>\r\n", WebPage},
        CheckCase{"ZeroBytes", TKind::Text, QByteArray("Rock\0\0Pop\r\n", 11), Binary},
        CheckCase{"ControlBytes", TKind::GenreList, Genres(25) + "\x01\x02\x1B\r\n", Binary},
        CheckCase{"BrokenUtf8AfterItsMark", TKind::GenreList, "\xEF\xBB\xBFRock\r\nM\xC3\r\n",
                  "The received file is not text: its bytes are not valid UTF-8."},
        CheckCase{"OddUtf16", TKind::GenreList, Utf16Le("Rock\r\n") + "x",
                  "The received file is not text: its bytes are not valid UTF-16."},
        CheckCase{"LoneSurrogate", TKind::GenreList, QByteArray("\xFF\xFER\0\x00\xD8o\0", 8),
                  "The received file is not text: its bytes are not valid UTF-16."},
        CheckCase{"UndefinedInWindows1252", TKind::Text, "Rock\x81\x8D\r\n",
                  "The received file is not text: its bytes are not valid Windows-1252."},
        CheckCase{"FewGenres", TKind::GenreList, "Rock\r\nPop\r\nAmbient\r\n",
                  "The received file holds 3 genre names; a genre list holds at least 20."},
        CheckCase{"ALoginNotice", TKind::GenreList, "Please log in to continue.\r\n",
                  "The received file holds 1 genre names; a genre list holds at least 20."},
        CheckCase{"TooManyNames", TKind::ArtistExceptionList,
                  QByteArray("AC/DC\r\n").repeated(10001),
                  "The received file holds 10,001 names; a name list holds at most 10,000."},
        CheckCase{"ALongName", TKind::GenreList, Genres(25) + QByteArray(129, 'x') + "\r\n",
                  "Line 27 of the received file is too long for a name."},
        CheckCase{"ALongLine", TKind::FlatFile, "Entry\t" + QByteArray(1100, 'x') + "\r\n",
                  "Line 1 of the received file is too long for a data file."},
        CheckCase{"AnArtistWithoutSlash", TKind::ArtistExceptionList, "AC/DC\r\nAbba\r\n",
                  "Line 2 of the received file is not an artist name with \"/\"."},
        CheckCase{"OnlyComments", TKind::FlatFile, "# nothing\r\n\r\n",
                  "The received file holds no entry."},
        CheckCase{"OneEntry", TKind::FlatFile, "Genres\thttps://example.org/g.def\r\n", ""},
        CheckCase{"CsvText", TKind::Text, "Registry,Assignment\r\nMA-L,00-00-00\r\n", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Reads the files from the source data folder and checks each against the kind its own name gives.
TEST(DataFileCheck, TheShippedDataFilesPassTheirOwnCheck) {
    for (const char* name : {"MP3Genres.def", "MP3ArtistExceptions.def", "Quenlor.def"}) {
        QFile file(QString::fromUtf8(BuildInfo::SourceDataDir) + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        // Feeds is empty, so the kind comes from the local name alone.
        const TKind kind = DataFileCheck::KindOf(name, {});
        // The shipped update list has no active entry: as a fetched file it would be refused.
        EXPECT_EQ(DataFileCheck::Defect(bytes, kind),
                  kind == TKind::FlatFile ? "The received file holds no entry." : "")
            << name;
    }
}

// A name carrying MP3Genres or MP3ArtistExceptions, even after a prefix such as My, picks that
// kind. An unknown local name falls back to the table it feeds. Other .def names become FlatFile,
// and the .csv name becomes Text.
TEST(DataFileCheck, TheKindComesFromTheLocalNameOrTheTableItFeeds) {
    struct Case {
        const char* LocalName;
        const char* Feeds;
        TKind Kind;
    };
    for (const Case& c :
         {Case{"MP3Genres.def", "", TKind::GenreList},
          Case{"genres-2024.def", "MP3Genres.def", TKind::GenreList},
          Case{"MyMP3Genres.def", "", TKind::GenreList},
          Case{"MP3ArtistExceptions.def", "", TKind::ArtistExceptionList},
          Case{"x.def", "MyMP3ArtistExceptions.def", TKind::ArtistExceptionList},
          Case{"Quenlor.def", "", TKind::FlatFile}, Case{"LIST.DEF", "Other.def", TKind::FlatFile},
          Case{"oui.csv", "", TKind::Text}})
        EXPECT_EQ(DataFileCheck::KindOf(c.LocalName, c.Feeds), c.Kind) << c.LocalName;
}

} // namespace
