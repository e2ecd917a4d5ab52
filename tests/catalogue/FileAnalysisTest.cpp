/*
 * Tests the per-file analysis step that reads an MP3 file's tags, corrects and fills eight
 * displayed values, computes the expected file name and sets a mismatch flag when anything was
 * corrected or differs. Each test builds an Analyser, which writes reference files into a
 * temporary data folder, loads them, and hands a context of catalogue, reference data, log and
 * options to AddMP3FileToMP3FileDataList. The input files come from Mp3Fixture and are written
 * into a temporary music folder. The parameterised AnalysisStep cases check values, computed name
 * and flag together. The plain tests cover logging, learning, record reuse, unreadable input,
 * picture-file lookup, and that analysis leaves the file unchanged.
 */
#include "catalogue/FileAnalysis.h"
#include "refdata/ReferenceData.h"
#include "settings/OptionSet.h"
#include "support/LogFile.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScriptedUiPort.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Mp3Bytes::TID3v1Fields;

// The analysis as the main window runs it: a catalogue, the two tag components, reference data
// that knows a few slash artists and one learned genre, a log and the options.
class Analyser {
public:
    // Receives the MP3 fixtures and any picture files put beside them.
    TempDir Music;
    // Holds the reference files and the log. It must stay declared before Log, whose initialiser
    // calls Data.File, because members are built in declaration order.
    TempDir Data;
    ScriptedUiPort Ui;
    // Owns the records that analysis adds; tests compare its size and its entries with the
    // pointers Analyse returns.
    TMP3FileDataList Catalogue;
    TReferenceData ReferenceData;
    TActivityLog Log{Data.File("state/Quenlor.log")};
    TOptionSet Options;
    // Binds references to the four members above, so it has to stay declared after them.
    TFileAnalysisContext Context{Catalogue, ReferenceData, Log, Options};

    Analyser() {
        // The reference files must exist before Load below reads them. The exception list has a
        // comment line and two slash artists that the Artist cases use.
        Data.Write("MP3ArtistExceptions.def", "# slash artists\nAC/DC\nSun//Moon\n");
        Data.Write("MP3Genres.def", "Rock\nJazz\n");
        // Learned artist-to-genre pairs, one per CRLF line with a tab between artist and genre.
        // "Ana Bo" learned Jazz and "Cy" learned Rock, which the Genre cases and the logging tests
        // depend on.
        Data.Write("learned/~MyMP3ArtistGenre.def", "\xEF\xBB\xBF"
                                                    "Ana Bo\tJazz\r\nCy\tRock\r\n");
        // The learned folder is given separately from the data folder;
        // NothingIsLearnedWithoutTheLearnedFolder reloads with a folder that does not exist.
        ReferenceData.Load(Data.Path(), Data.File("learned"), Ui);
        // Folded naming builds names like "01 - Song.mp3" from the track and title, which is what
        // every case's FileName assumes.
        Options.MP3NameComputing = nmFolded;
    }

    // Returns the catalogue's record for the file, or null when no record is made. With
    // enableFind, an existing record for the identical path string is filled again instead of a
    // new one being added.
    TMP3FileData* Analyse(const QString& path, bool enableFind = false) {
        return AddMP3FileToMP3FileDataList(path, enableFind, Context);
    }
    QString Write(const QString& name, const Mp3Fixture& file) {
        return Music.Write(name, file.Bytes());
    }
    // Reads the log back from disk, one entry per CRLF-ended line. A log that was never written
    // gives an empty list, which is how tests check that nothing was logged.
    QStringList LogLines() const {
        QFile file(Log.FileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

// The eight values a case expects; unnamed ones are those of a file that has only
// TIT2 "Song" and TRCK "1" (see Song()).
struct TExpected {
    QString Artist = {};
    QString Title = QStringLiteral("Song");
    QString TrackNumber = QStringLiteral("1");
    QString AlbumTitle = {};
    QString Year = {};
    QString Genre = {};
    QString Comment = {};
    // "No" without a front cover, otherwise "Yes (" plus the picture's MIME type and ")".
    QString CoverArt = QStringLiteral("No");
};

// Smallest fixture that needs no correction under Folded naming; the chained builder result is
// moved into the return value.
Mp3Fixture Song(int version = 3) {
    return std::move(Mp3Fixture(version).Text("TIT2", "Song").Text("TRCK", "1"));
}

struct AnalysisCase {
    const char* Name;
    Mp3Fixture File;
    // Chosen equal to the computed name (Folded mode), so that Mismatch tells only whether a
    // value was corrected.
    QString FileName = QStringLiteral("01 - Song.mp3");
    TExpected Expected;
    // The MP3Mismatch value the case expects.
    bool Flagged = false;
    // Applied to the options before the file is written and analysed; empty leaves the defaults.
    std::function<void(TOptionSet&)> SetOptions = {};
    // Null writes no picture file.
    const char* PictureFile = nullptr; // a picture put beside the MP3 file
};
// Lets gtest print a failing parameter by its case name.
void PrintTo(const AnalysisCase& c, std::ostream* os) {
    *os << c.Name;
}

class AnalysisStep : public testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisStep, ValuesAndFlag) {
    const AnalysisCase& c = GetParam();
    Analyser a;
    // Options are set before analysis because AddMP3FileToMP3FileDataList reads them through the
    // context.
    if (c.SetOptions)
        c.SetOptions(a.Options);
    const QString path = a.Write(c.FileName, c.File);
    if (c.PictureFile)
        a.Music.Write(c.PictureFile, "\xFF\xD8\xFF\xE0");

    TMP3FileData* record = a.Analyse(path);
    ASSERT_NE(record, nullptr);
    const TMP3TagData& tag = record->MP3TagData;
    const TExpected& e = c.Expected;
    EXPECT_EQ(tag.Artist, e.Artist);
    EXPECT_EQ(tag.Title, e.Title);
    EXPECT_EQ(tag.TrackNumber, e.TrackNumber);
    EXPECT_EQ(tag.AlbumTitle, e.AlbumTitle);
    EXPECT_EQ(tag.Year, e.Year);
    EXPECT_EQ(tag.Genre, e.Genre);
    EXPECT_EQ(tag.Comment, e.Comment);
    EXPECT_EQ(tag.CoverArt, e.CoverArt);
    // Asserted rather than expected: if the computed name differed, the flag check below would
    // measure the name and not the values.
    ASSERT_EQ(record->ComputedMP3Name, c.FileName);
    EXPECT_EQ(record->MP3Mismatch, c.Flagged);
    EXPECT_EQ(record->FileName, path);
    // The returned pointer must be the only catalogue entry.
    ASSERT_EQ(a.Catalogue.size(), 1u);
    EXPECT_EQ(a.Catalogue[0].get(), record);
}

// Passed as SetOptions by the featuring cases.
void Featuring(TOptionSet& o) {
    o.MoveFeaturingsFromTitleToComments = true;
}
// Passed as SetOptions by the cover cases.
void Embed(TOptionSet& o) {
    o.EmbedCoverArtDuringFixingProcess = true;
}

// The artist comes from TPE1, else TOPE, else the ID3v1 tag, and only the ID3v1 fallback sets the
// flag. In version 2.3 a "/" splits a list and the first part is kept, unless the whole value,
// compared without case, is in the exception list. "AC/DC/X" is not listed as a whole, so it
// splits to "AC".
const AnalysisCase ArtistCases[] = {
    {"TPE1", Song().Text("TPE1", "Eve Ro"), "01 - Song.mp3", {.Artist = "Eve Ro"}},
    {"TOPE when no TPE1", Song().Text("TOPE", "Orig"), "01 - Song.mp3", {.Artist = "Orig"}},
    {"TPE1 over TOPE",
     Song().Text("TOPE", "Orig").Text("TPE1", "Lead"),
     "01 - Song.mp3",
     {.Artist = "Lead"}},
    {"ID3v1 artist flags",
     Song().ID3v1({.Artist = "Old"}),
     "01 - Song.mp3",
     {.Artist = "Old"},
     true},
    {"TPE1 over ID3v1",
     Song().Text("TPE1", "New").ID3v1({.Artist = "Old"}),
     "01 - Song.mp3",
     {.Artist = "New"}},
    {"2.3 slash list is the first artist",
     Song().Text("TPE1", "Ana/Bo"),
     "01 - Song.mp3",
     {.Artist = "Ana"}},
    {"2.3 AC/DC is an exception",
     Song().Text("TPE1", "AC/DC"),
     "01 - Song.mp3",
     {.Artist = "AC/DC"}},
    // Version 2.4 separates values by terminators only: a "/" is part of a name, and two
    // values are two artists whatever the exception list says.
    {"2.4 AC and DC as two values are two artists",
     Song(4).Text("TPE1", {"AC", "DC"}),
     "01 - Song.mp3",
     {.Artist = "AC"}},
    {"2.4 slash inside one value",
     Song(4).Text("TPE1", "Foo/Bar Band"),
     "01 - Song.mp3",
     {.Artist = "Foo/Bar Band"}},
    {"2.4 AC/DC as one value", Song(4).Text("TPE1", "AC/DC"), "01 - Song.mp3", {.Artist = "AC/DC"}},
    {"2.2 AC/DC", Song(2).Text("TPE1", "AC/DC"), "01 - Song.mp3", {.Artist = "AC/DC"}},
    {"exception ignores case, keeps the tag's",
     Song().Text("TPE1", "ac/dc"),
     "01 - Song.mp3",
     {.Artist = "ac/dc"}},
    {"double slash exception",
     Song().Text("TPE1", "Sun//Moon"),
     "01 - Song.mp3",
     {.Artist = "Sun//Moon"}},
    {"three parts are no exception",
     Song().Text("TPE1", "AC/DC/X"),
     "01 - Song.mp3",
     {.Artist = "AC"}},
};
// Each instance takes its AnalysisCase from ArtistCases in order.
INSTANTIATE_TEST_SUITE_P(Artist, AnalysisStep, testing::ValuesIn(ArtistCases));

// Mp3Fixture(0) writes no ID3v2 tag, as the Year case "no ID3v2 tag takes ID3v1" also shows. Title
// and track then come from a name of the form "NN - Title", so "05 - My Song.mp3" gives track "5"
// and title "My Song". Both fallbacks set the flag.
const AnalysisCase TitleCases[] = {
    {"ID3v1 title flags",
     Mp3Fixture().Text("TRCK", "1").ID3v1({.Title = "Song"}),
     "01 - Song.mp3",
     {},
     true},
    {"title from the file name flags",
     Mp3Fixture(0),
     "05 - My Song.mp3",
     {.Title = "My Song", .TrackNumber = "5"},
     true},
    // The name gives no title, and the file is flagged all the same.
    {"empty title from the name flags",
     Mp3Fixture().Text("TRCK", "7"),
     "07 -.mp3",
     {.Title = "", .TrackNumber = "7"},
     true},
};
INSTANTIATE_TEST_SUITE_P(Title, AnalysisStep, testing::ValuesIn(TitleCases));

// Builds a case whose title carries a featuring marker; the file already has the comment "frame",
// which a moved marker replaces. The file name uses the title expected after the move, so only
// corrections decide the flag. flagged defaults to true because moving a marker changes the title.
// Trace: "Song (feat. Someone)" leaves title "Song" and comment "Feat. Someone".
AnalysisCase FeaturingCase(const char* name, const char* title, const char* comment,
                           const char* left = "Song", bool flagged = true,
                           std::function<void(TOptionSet&)> options = Featuring) {
    return {name,
            Mp3Fixture().Text("TIT2", title).Text("TRCK", "1").Comment("frame"),
            "01 - " + QString::fromUtf8(left) + ".mp3",
            {.Title = left, .Comment = comment},
            flagged,
            std::move(options)};
}

// Each case's name is the title it starts from.
const AnalysisCase FeaturingCases[] = {
    FeaturingCase(" feat. ", "Song feat. Someone", "Feat. Someone"),
    FeaturingCase(" (feat. ", "Song (feat. Someone)", "Feat. Someone"),
    FeaturingCase(" feat ", "Song feat Someone", "Feat. Someone"),
    FeaturingCase(" (feat ", "Song (feat Someone)", "Feat. Someone"),
    FeaturingCase(" ft. ", "Song ft. Someone", "Feat. Someone"),
    FeaturingCase(" (ft. ", "Song (ft. Someone)", "Feat. Someone"),
    FeaturingCase(" ft ", "Song ft Someone", "Feat. Someone"),
    FeaturingCase(" (ft ", "Song (ft Someone)", "Feat. Someone"),
    FeaturingCase(" featuring ", "Song featuring Someone", "Feat. Someone"),
    FeaturingCase(" (featuring ", "Song (featuring Someone)", "Feat. Someone"),
    FeaturingCase("upper case FT. ", "Song FT. Someone", "Feat. Someone"),
    FeaturingCase("mixed case (FeAt. ", "Song (FeAt. Someone)", "Feat. Someone"),
    // Only the markers with a parenthesis lose a closing one, and only at the very end.
    FeaturingCase("plain marker keeps )", "Song feat. Someone)", "Feat. Someone)"),
    FeaturingCase("( not at the end", "Song (feat. A) Live", "Feat. A) Live"),
    // " feat. " comes before " (feat. " in the order, wherever it stands.
    FeaturingCase("first marker in order wins", "Song (feat. A) feat. B", "Feat. B",
                  "Song (feat. A)"),
    FeaturingCase("no space before the marker", "Songfeat. X", "frame", "Songfeat. X", false),
    FeaturingCase("option off", "Song (feat. X)", "frame", "Song (feat. X)", false, nullptr),
};
// Each instance is named "case" plus its index, so " ft. " runs as "case4"; PrintTo still shows
// the Name.
INSTANTIATE_TEST_SUITE_P(Featuring, AnalysisStep, testing::ValuesIn(FeaturingCases),
                         [](const testing::TestParamInfo<AnalysisCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// TRCK is written only when trck is not null. An ID3v1 tag is written only when v1 sets a title or
// a track, so the default v1 leaves the file without one.
AnalysisCase TrackCase(const char* trck, const char* track, bool flagged,
                       const char* fileName = "01 - Song.mp3", TID3v1Fields v1 = {}) {
    Mp3Fixture file = std::move(Mp3Fixture().Text("TIT2", "Song"));
    if (trck)
        file.Text("TRCK", trck);
    if (!v1.Title.isNull() || v1.Track)
        file.ID3v1(v1);
    // A null trck is named "no TRCK". The given file name is the computed one the case expects.
    return {trck ? trck : "no TRCK", file, fileName, {.TrackNumber = track}, flagged};
}

// "3/12" drops the total without a flag. "05" loses its zero and is flagged, while "005" loses one
// zero and gives "05". "00" gives no track and a name without a number, flagged, but "0" does so
// unflagged. "A7" keeps only the digit. An empty or "0/12" TRCK falls back to ID3v1 track 9,
// flagged. Without TRCK, "04 - Song.mp3" supplies track 4. Names pad to two digits: "3" gives
// "03", "123" stays.
const AnalysisCase TrackCases[] = {
    TrackCase("3/12", "3", false, "03 - Song.mp3"),
    TrackCase("05", "5", true, "05 - Song.mp3"),
    TrackCase("005", "05", true, "05 - Song.mp3"),
    TrackCase("00", "", true, "Song.mp3"),
    TrackCase("0", "", false, "Song.mp3"),
    TrackCase("A7", "7", false, "07 - Song.mp3"),
    TrackCase("3\\12", "3", false, "03 - Song.mp3"),
    TrackCase("3\\1/2", "3", false, "03 - Song.mp3"),
    TrackCase("2.1", "2", false, "02 - Song.mp3"),
    TrackCase("12", "12", false, "12 - Song.mp3"),
    TrackCase("123", "123", false, "123 - Song.mp3"),
    TrackCase("", "9", true, "09 - Song.mp3", {.Title = "Song", .Track = 9}),
    TrackCase("0/12", "9", true, "09 - Song.mp3", {.Title = "Song", .Track = 9}),
    // "00" is not "0", so the ID3v1 track number is not looked at.
    TrackCase("00", "", true, "Song.mp3", {.Title = "Song", .Track = 9}),
    TrackCase(nullptr, "4", true, "04 - Song.mp3"),
    TrackCase(nullptr, "", false, "Song.mp3"),
};
// Named "case" plus index, as for the featuring cases.
INSTANTIATE_TEST_SUITE_P(Track, AnalysisStep, testing::ValuesIn(TrackCases),
                         [](const testing::TestParamInfo<AnalysisCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// TRCK is kept as written, and the expected title loses a leading copy of the track number and the
// separators after it. No case is flagged, so removing such a prefix is not a mismatch.
AnalysisCase PrefixCase(const char* name, const char* title, const char* trck, const char* left,
                        const char* fileName) {
    return {name,
            Mp3Fixture().Text("TIT2", title).Text("TRCK", trck),
            fileName,
            {.Title = left, .TrackNumber = trck}};
}

// Trace for "07 -. Intro" with track "7": the zero, the "7" and the " -. " run go, leaving
// "Intro". "Song 5" keeps its number because it is not at the start.
const AnalysisCase TitlePrefixCases[] = {
    PrefixCase("number prefix", "7 Seconds", "7", "Seconds", "07 - Seconds.mp3"),
    PrefixCase("zero and number", "07 Intro", "7", "Intro", "07 - Intro.mp3"),
    PrefixCase("separators", "07 -. Intro", "7", "Intro", "07 - Intro.mp3"),
    PrefixCase("two digits", "12. Twelve", "12", "Twelve", "12 - Twelve.mp3"),
    // The rule compares characters, not numbers.
    PrefixCase("1 in 10", "10 Years", "1", "0 Years", "01 - 0 Years.mp3"),
    PrefixCase("number at the end", "Song 5", "5", "Song 5", "05 - Song 5.mp3"),
};
INSTANTIATE_TEST_SUITE_P(TitlePrefix, AnalysisStep, testing::ValuesIn(TitlePrefixCases));

// An album taken from the ID3v1 tag sets the flag; one from TALB does not.
const AnalysisCase AlbumCases[] = {
    {"TALB", Song().Text("TALB", "First"), "01 - Song.mp3", {.AlbumTitle = "First"}},
    {"ID3v1 album flags",
     Song().ID3v1({.Album = "Old"}),
     "01 - Song.mp3",
     {.AlbumTitle = "Old"},
     true},
};
INSTANTIATE_TEST_SUITE_P(Album, AnalysisStep, testing::ValuesIn(AlbumCases));

// The date in TDRC yields its year ("2003-05-01" gives "2003"). The other version's frame counts
// only when the version's own frame is missing, and it does not flag. A 2.4 year before 1900 is
// dropped, with ID3v1's year taken and flagged when there is one. In 2.3, "1899" with an ID3v1
// year falls back and flags, while "1850" stays. ID3v1 year "0" means none.
const AnalysisCase YearCases[] = {
    {"2.4 TDRC", Song(4).Text("TDRC", "2003-05-01"), "01 - Song.mp3", {.Year = "2003"}},
    // Taggers write the other version's year frame: it gives the year when the version's own
    // frame is missing, never over it.
    {"2.4 with TYER only",
     Song(4).Text("TYER", "2004").Text("TDAT", "1703").ID3v1({.Year = "1999"}),
     "01 - Song.mp3",
     {.Year = "2004"}},
    {"2.4 TDRC over TYER",
     Song(4).Text("TYER", "2004").Text("TDRC", "2005"),
     "01 - Song.mp3",
     {.Year = "2005"}},
    {"2.3 with TDRC only",
     Song(3).Text("TDRC", "2010-04-03").ID3v1({.Year = "1999"}),
     "01 - Song.mp3",
     {.Year = "2010"}},
    {"2.4 without TDRC takes ID3v1",
     Song(4).ID3v1({.Year = "1999"}),
     "01 - Song.mp3",
     {.Year = "1999"},
     true},
    {"2.4 without any year", Song(4), "01 - Song.mp3", {.Year = ""}},
    {"2.4 TDRC before 1900", Song(4).Text("TDRC", "1850"), "01 - Song.mp3", {.Year = ""}},
    {"2.4 TDRC 1899 takes ID3v1",
     Song(4).Text("TDRC", "1899").ID3v1({.Year = "1999"}),
     "01 - Song.mp3",
     {.Year = "1999"},
     true},
    {"2.3 TYER",
     Song(3).Text("TYER", "2001").ID3v1({.Year = "1999"}),
     "01 - Song.mp3",
     {.Year = "2001"}},
    {"2.3 without TYER takes ID3v1",
     Song(3).ID3v1({.Year = "1987"}),
     "01 - Song.mp3",
     {.Year = "1987"},
     true},
    {"2.3 without any year", Song(3), "01 - Song.mp3", {.Year = ""}},
    {"2.3 TYER 1899 takes ID3v1",
     Song(3).Text("TYER", "1899").ID3v1({.Year = "1990"}),
     "01 - Song.mp3",
     {.Year = "1990"},
     true},
    {"2.3 TYER 1899 without ID3v1",
     Song(3).Text("TYER", "1899"),
     "01 - Song.mp3",
     {.Year = "1899"}},
    {"2.3 TYER 1850 stays",
     Song(3).Text("TYER", "1850").ID3v1({.Year = "1990"}),
     "01 - Song.mp3",
     {.Year = "1850"}},
    {"2.2 TYE", Song(2).Text("TYER", "1995"), "01 - Song.mp3", {.Year = "1995"}},
    {"no ID3v2 tag takes ID3v1",
     Mp3Fixture(0).ID3v1({.Title = "Song", .Year = "1977", .Track = 1}),
     "01 - Song.mp3",
     {.Year = "1977"},
     true},
    {"ID3v1 year 0 is none", Song(3).ID3v1({.Year = "0"}), "01 - Song.mp3", {.Year = ""}},
};
// Each instance takes its AnalysisCase from YearCases in order.
INSTANTIATE_TEST_SUITE_P(Year, AnalysisStep, testing::ValuesIn(YearCases));

// A reference "(N)" resolves to a genre name ((17) is Rock), and text after it follows after a
// space. A number alone resolves too, and a name that repeats the referenced one is not doubled
// ("(35)House" gives "House"). An ID3v1 genre flags, and 255 gives none. A learned genre that
// differs for the artist's exact spelling flags the file but leaves the tag's genre.
const AnalysisCase GenreCases[] = {
    {"reference", Song().Text("TCON", "(17)"), "01 - Song.mp3", {.Genre = "Rock"}},
    {"reference and text",
     Song().Text("TCON", "(17)Classic"),
     "01 - Song.mp3",
     {.Genre = "Rock Classic"}},
    {"text", Song().Text("TCON", "Jazz"), "01 - Song.mp3", {.Genre = "Jazz"}},
    // A genre of the list given by its number alone, as version 2.4 prescribes.
    {"2.4 number alone", Song(4).Text("TCON", "35"), "01 - Song.mp3", {.Genre = "House"}},
    {"2.4 number and its name",
     Song(4).Text("TCON", {"35", "House"}),
     "01 - Song.mp3",
     {.Genre = "House"}},
    {"2.3 number alone", Song().Text("TCON", "35"), "01 - Song.mp3", {.Genre = "House"}},
    {"2.3 reference and its name",
     Song().Text("TCON", "(35)House"),
     "01 - Song.mp3",
     {.Genre = "House"}},
    {"ID3v1 genre flags", Song().ID3v1({.Genre = 8}), "01 - Song.mp3", {.Genre = "Jazz"}, true},
    {"ID3v1 without genre", Song().ID3v1({.Genre = 255}), "01 - Song.mp3", {.Genre = ""}},
    {"learned genre differs: flagged, kept",
     Song().Text("TPE1", "Cy").Text("TCON", "Pop"),
     "01 - Song.mp3",
     {.Artist = "Cy", .Genre = "Pop"},
     true},
    {"learned genre agrees",
     Song().Text("TPE1", "Cy").Text("TCON", "Rock"),
     "01 - Song.mp3",
     {.Artist = "Cy", .Genre = "Rock"}},
    // Learned genres are looked up with the artist's exact spelling.
    {"learned genre of another case",
     Song().Text("TPE1", "cy").Text("TCON", "Pop"),
     "01 - Song.mp3",
     {.Artist = "cy", .Genre = "Pop"}},
};
INSTANTIATE_TEST_SUITE_P(Genre, AnalysisStep, testing::ValuesIn(GenreCases));

// Adds one COMM frame per text in the given order, which the comment-choice cases depend on.
Mp3Fixture Comments(const QStringList& texts) {
    Mp3Fixture file = Song();
    for (const QString& text : texts)
        file.Comment(text);
    return file;
}

// The first frame's text wins when it is not empty; otherwise the last non-empty one does, so {"",
// "B", "C"} gives "C". Frames with a description are skipped. ID3v1's comment is used, flagged,
// only when no frame without a description has text.
const AnalysisCase CommentCases[] = {
    {"none", Comments({}), "01 - Song.mp3", {.Comment = ""}},
    {"one", Comments({"A"}), "01 - Song.mp3", {.Comment = "A"}},
    {"'', 'B'", Comments({"", "B"}), "01 - Song.mp3", {.Comment = "B"}},
    {"'A', 'B', 'C'", Comments({"A", "B", "C"}), "01 - Song.mp3", {.Comment = "A"}},
    {"'', 'B', 'C'", Comments({"", "B", "C"}), "01 - Song.mp3", {.Comment = "C"}},
    {"'', 'B', ''", Comments({"", "B", ""}), "01 - Song.mp3", {.Comment = "B"}},
    {"description is not text",
     Song().Comment("", "only a description"),
     "01 - Song.mp3",
     {.Comment = ""}},
    {"empty frames take ID3v1",
     Comments({"", ""}).ID3v1({.Comment = "Old"}),
     "01 - Song.mp3",
     {.Comment = "Old"},
     true},
    {"frame over ID3v1",
     Comments({"New"}).ID3v1({.Comment = "Old"}),
     "01 - Song.mp3",
     {.Comment = "New"}},
    {"2.4 UTF-8",
     Mp3Fixture(4).Text("TIT2", "Song").Text("TRCK", "1").Comment("Łódź"),
     "01 - Song.mp3",
     {.Comment = "Łódź"}},
    // Frames with a description hold other programs' data, not the comment.
    {"beside other programs' frames",
     Song()
         .Comment(" 00000A2B 00000B3C", "iTunNORM")
         .Comment("120", "MusicMatch_Tempo")
         .Comment("mine"),
     "01 - Song.mp3",
     {.Comment = "mine"}},
    {"only other programs' frames",
     Song().Comment(" 00000A2B", "iTunNORM").ID3v1({.Comment = "Old"}),
     "01 - Song.mp3",
     {.Comment = "Old"},
     true},
};
// Each instance takes its AnalysisCase from CommentCases in order.
INSTANTIATE_TEST_SUITE_P(Comment, AnalysisStep, testing::ValuesIn(CommentCases));

// Picture's first argument is the APIC picture type, 3 for a front and 4 for a back cover. The
// last front cover gives the MIME type, and a back cover alone counts as none. A picture file
// beside the MP3 sets the flag only with embedding on and no embedded front cover, and its name
// must match with case.
const AnalysisCase CoverCases[] = {
    {"front cover",
     Song().Picture(3, "image/jpeg"),
     "01 - Song.mp3",
     {.CoverArt = "Yes (image/jpeg)"}},
    {"two front covers: the last",
     Song().Picture(3, "image/jpeg").Picture(3, "image/png"),
     "01 - Song.mp3",
     {.CoverArt = "Yes (image/png)"}},
    {"front then back",
     Song().Picture(3, "image/jpeg").Picture(4, "image/png"),
     "01 - Song.mp3",
     {.CoverArt = "Yes (image/jpeg)"}},
    {"back cover only", Song().Picture(4, "image/png"), "01 - Song.mp3", {.CoverArt = "No"}},
    {"2.2 picture",
     Song(2).Picture(3, "image/png"),
     "01 - Song.mp3",
     {.CoverArt = "Yes (image/png)"}},
    {"picture file, embedding on: flagged", Song(), "01 - Song.mp3", {}, true, Embed, "Cover.jpg"},
    {"picture file, embedding off", Song(), "01 - Song.mp3", {}, false, nullptr, "Cover.jpg"},
    {"Folder.jpg counts too", Song(), "01 - Song.mp3", {}, true, Embed, "Folder.jpg"},
    // Linux file names keep their case: "cover.jpg" is not "Cover.jpg".
    {"cover.jpg is another name", Song(), "01 - Song.mp3", {}, false, Embed, "cover.jpg"},
    {"embedded cover needs no file",
     Song().Picture(3, "image/jpeg"),
     "01 - Song.mp3",
     {.CoverArt = "Yes (image/jpeg)"},
     false,
     Embed,
     "Cover.jpg"},
};
INSTANTIATE_TEST_SUITE_P(Cover, AnalysisStep, testing::ValuesIn(CoverCases));

// "Ana Bo" learned Jazz while the tag says (17), Rock. The tag data keeps Rock, MyMP3Genre carries
// Jazz, the file is flagged and one log line shows old and new genres.
TEST(FileAnalysis, LearnedGenreMismatchIsLoggedOnce) {
    Analyser a;
    TMP3FileData* record =
        a.Analyse(a.Write("01 - Song.mp3", Song().Text("TPE1", "Ana Bo").Text("TCON", "(17)")));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->MyMP3Genre, "Jazz");
    EXPECT_EQ(record->MP3TagData.Genre, "Rock");
    EXPECT_TRUE(record->MP3Mismatch);
    EXPECT_EQ(a.LogLines(), QStringList{"Genre mismatch for Ana Bo // OLD=Rock NEW=Jazz"});

    // Without any genre the old one is empty in the line.
    Analyser b;
    b.Analyse(b.Write("01 - Song.mp3", Song().Text("TPE1", "Ana Bo")));
    EXPECT_EQ(b.LogLines(), QStringList{"Genre mismatch for Ana Bo // OLD= NEW=Jazz"});
}

// Each analysed file adds an entry of artist, tab, album, "|" and genre, with (8) resolving to
// Jazz. The second file has none of the three and gives "\t|".
TEST(FileAnalysis, EachFileIsNotedForLearning) {
    Analyser a;
    a.Analyse(a.Write("01 - Song.mp3",
                      Song().Text("TPE1", "Ana Bo").Text("TALB", "First").Text("TCON", "(8)")));
    a.Analyse(a.Write("x/01 - Song.mp3", Song()));
    EXPECT_EQ(a.ReferenceData.NewArtistAlbumGenreList(),
              QStringList({"\t|", "Ana Bo\tFirst|Jazz"}));
}

TEST(FileAnalysis, NothingIsLearnedWithoutTheLearnedFolder) {
    Analyser a;
    // Reloads with a learned folder that does not exist; after that the analysed file yields no
    // learning entry.
    a.ReferenceData.Load(a.Data.Path(), a.Data.File("missing"), a.Ui);
    a.Analyse(a.Write("01 - Song.mp3", Song().Text("TPE1", "Ana Bo")));
    EXPECT_TRUE(a.ReferenceData.NewArtistAlbumGenreList().isEmpty());
}

// In mixed naming, a file inside a folder named "artist - album" after its own tags gets the short
// name; otherwise artist and album lead the name. As the cases show, the comparison tolerates the
// album's trailing dot, a dropped colon and a "~". A folder for another artist, or without " - ",
// gives the long form.
TEST(FileAnalysis, MixedNamingFollowsTheFolderName) {
    const struct {
        const char* Folder;
        const char* Album;
        const char* Computed;
    } cases[] = {
        {"Eve Ro - First Light", "First Light", "03 - Song.mp3"},
        {"ana bo - first light", "First Light", "Eve Ro - First Light - 03 - Song.mp3"},
        {"Eve Ro - Vol. 1", "Vol. 1.", "03 - Song.mp3"},
        {"Eve Ro - A B", "A: B", "03 - Song.mp3"},
        {"Eve Ro - A~B", "A~B", "03 - Song.mp3"},
        {"Other", "First Light", "Eve Ro - First Light - 03 - Song.mp3"},
    };
    for (const auto& c : cases) {
        Analyser a;
        a.Options.MP3NameComputing = nmMixed;
        // Each file is written under its expected computed name, so the flag must stay off.
        const QString name = QString::fromUtf8(c.Folder) + "/" + QString::fromUtf8(c.Computed);
        TMP3FileData* record = a.Analyse(a.Write(name, Mp3Fixture()
                                                           .Text("TPE1", "Eve Ro")
                                                           .Text("TALB", QString::fromUtf8(c.Album))
                                                           .Text("TIT2", "Song")
                                                           .Text("TRCK", "3")));
        ASSERT_NE(record, nullptr) << c.Folder;
        EXPECT_EQ(record->ComputedMP3Name, c.Computed) << c.Folder;
        EXPECT_FALSE(record->MP3Mismatch) << c.Folder;
    }
}

TEST(FileAnalysis, NameDifferingOnlyInCaseIsAMismatch) {
    Analyser a;
    // Names compare with case, so "01 - song.mp3" differs from the computed "01 - Song.mp3" and is
    // flagged.
    TMP3FileData* record = a.Analyse(a.Write("01 - song.mp3", Song()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ComputedMP3Name, "01 - Song.mp3");
    EXPECT_TRUE(record->MP3Mismatch);
    // The extension is part of the name.
    record = a.Analyse(a.Write("01 - Song.MP3", Song()));
    EXPECT_TRUE(record->MP3Mismatch);
}

TEST(FileAnalysis, ReuseFillsTheSameRecordAgain) {
    Analyser a;
    const QString path = a.Write("01 - Song.mp3", Song().Comment("first"));
    TMP3FileData* first = a.Analyse(path);
    ASSERT_NE(first, nullptr);
    // Set by hand so the test can see that reuse clears fields instead of keeping old ones.
    first->MP3TagData.Genre = "stale";

    // Replaces the file at the same path with a different tag before the second analysis.
    a.Write("01 - Song.mp3", Mp3Fixture().Text("TIT2", "Other").Text("TRCK", "2"));
    // With enableFind, the identical path string finds the first record, which is filled again;
    // the catalogue keeps one entry.
    TMP3FileData* again = a.Analyse(path, true);
    EXPECT_EQ(again, first);
    ASSERT_EQ(a.Catalogue.size(), 1u);
    EXPECT_EQ(again->FileName, path);
    EXPECT_EQ(again->MP3TagData.Title, "Other");
    EXPECT_EQ(again->MP3TagData.TrackNumber, "2");
    EXPECT_EQ(again->MP3TagData.Genre, "");
    // The record shows what the file holds now, its comment included.
    EXPECT_EQ(again->MP3TagData.Comment, "");
    EXPECT_EQ(again->ComputedMP3Name, "02 - Other.mp3");
    // The name "01 - Song.mp3" now differs from the computed "02 - Other.mp3".
    EXPECT_TRUE(again->MP3Mismatch);

    // Without reuse, and for another spelling of the path, a new record is made.
    EXPECT_NE(a.Analyse(path, false), first);
    // A doubled slash makes another path string, so the lookup misses the first record although
    // both name the same file. Together with the call above this brings the catalogue to three.
    EXPECT_NE(a.Analyse(a.Music.Path() + "//01 - Song.mp3", true), first);
    EXPECT_EQ(a.Catalogue.size(), 3u);
}

TEST(FileAnalysis, NoFileNoRecord) {
    Analyser a;
    // A folder whose name ends in ".mp3".
    QDir().mkpath(a.Music.File("folder.mp3"));
    for (const QString& path : {a.Music.File("missing.mp3"), a.Music.File("folder.mp3"), QString(),
                                QStringLiteral("/dev/null")})
        EXPECT_EQ(a.Analyse(path), nullptr) << path.toStdString();
    // A missing path, a folder, an empty path and a device node each give null, and none adds a
    // record, a log line or a learning entry.
    EXPECT_TRUE(a.Catalogue.empty());
    EXPECT_TRUE(a.LogLines().isEmpty());
    EXPECT_TRUE(a.ReferenceData.NewArtistAlbumGenreList().isEmpty());
}

// A tag the reader cannot take is skipped: the ID3v1 tag and the name still count, the file
// is flagged and the log names it once.
TEST(FileAnalysis, UnreadableID3v2TagIsReadAsNone) {
    // These frames sit behind a header that cannot be read, so "Lost" must not appear; the artist
    // comes from the ID3v1 tag at the end.
    const QByteArray frames = Mp3Bytes::Frame23("TPE1", Mp3Bytes::Latin1("Lost"));
    const QByteArray rest =
        frames + Mp3Bytes::Audio(2) +
        Mp3Bytes::ID3v1({.Title = "", .Artist = "V1 Artist", .Year = "1990", .Comment = ""});
    // A header that declares more bytes than the file holds.
    const auto beyond = [&](char flags) {
        // Header bytes: "ID3", two version bytes, the flags byte, then four size bytes.
        return QByteArray("ID3\x03\x00", 5) + flags + QByteArray("\x00\x01\x00\x00", 4) + rest;
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Error;
    } cases[] = {
        {"size beyond the file", beyond(0),
         "Cannot read file \"%1\". The file ends before its ID3v2 tag does."},
        {"unsynchronised beyond the file", beyond(char(0x80)), "Could not read data from stream"},
        {"unknown text encoding",
         Mp3Bytes::Tag(3, Mp3Bytes::Frame23("TIT2", Mp3Bytes::Encoded(9, "x"))) + rest,
         "Unknown encoding"},
    };
    for (const auto& c : cases) {
        Analyser a;
        // Title and track must come from this name, and artist and year from ID3v1.
        const QString path = a.Music.Write("05 - Name Title.mp3", c.Bytes);
        TMP3FileData* record = a.Analyse(path);
        ASSERT_NE(record, nullptr) << c.Name;
        const TMP3TagData& t = record->MP3TagData;
        EXPECT_EQ(t.Artist, "V1 Artist") << c.Name;
        EXPECT_EQ(t.Title, "Name Title") << c.Name;
        EXPECT_EQ(t.TrackNumber, "5") << c.Name;
        EXPECT_EQ(t.Year, "1990") << c.Name;
        EXPECT_EQ(t.CoverArt, "No") << c.Name;
        EXPECT_TRUE(record->MP3Mismatch) << c.Name;
        // One line with the path and the reader's message, whose "%1" is filled with the path.
        EXPECT_EQ(a.LogLines(), QStringList{"Unreadable ID3v2 tag // File=" + path + " // " +
                                            QString::fromUtf8(c.Error).replace("%1", path)})
            << c.Name;
    }
}

// Even a file whose name matches and whose only fault is the unreadable tag is flagged.
TEST(FileAnalysis, UnreadableTagAloneFlagsTheFile) {
    Analyser a;
    const QByteArray tag = Song().TagBytes();
    // Dropping the last byte truncates the tag. With no ID3v1 and a name without a number, the
    // computed name equals "Song.mp3", so only the unreadable tag can set the flag.
    const QString path = a.Music.Write("Song.mp3", tag.left(tag.size() - 1));
    TMP3FileData* record = a.Analyse(path);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ComputedMP3Name, "Song.mp3");
    EXPECT_TRUE(record->MP3Mismatch);
}

TEST(FileAnalysis, UnreadableFileIsAnalysedByItsName) {
    // Root can open files whatever their permissions, so the unreadable case cannot be set up.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Analyser a;
    const QString path = a.Write("03 - Locked.mp3", Song().Text("TPE1", "Hidden"));
    // Clears every permission so the file cannot be opened.
    QFile::setPermissions(path, QFileDevice::Permissions());
    TMP3FileData* record = a.Analyse(path);
    // Restored before any ASSERT can end the test early.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_NE(record, nullptr);
    // Nothing of the tag is read: the artist is empty and the title comes from the name.
    EXPECT_EQ(record->MP3TagData.Artist, "");
    EXPECT_EQ(record->MP3TagData.Title, "Locked");
    EXPECT_TRUE(record->MP3Mismatch);
    ASSERT_EQ(a.LogLines().size(), 1);
    EXPECT_TRUE(a.LogLines()[0].startsWith("Unreadable ID3v2 tag // File=" + path + " // "));
}

// Tags that break the standard as some writers do are read as other readers read them, and the
// log names each such file once.
TEST(FileAnalysis, TagsOfOtherWritersAreReadAndNamedInTheLog) {
    const QByteArray cover = Mp3Bytes::PictureBytes(36060);
    // Adds the five frames whose values every case checks, TCON "35" resolving to House.
    const auto tagged = [&](Mp3Fixture file) {
        return std::move(file.Text("TIT2", "Song")
                             .Text("TPE1", "Artist")
                             .Text("TALB", "Album")
                             .Text("TRCK", "1")
                             .Text("TCON", "35"));
    };
    // Each expected log line is one of these prefixes followed by the path. When both apply, the
    // plain-sizes line comes first.
    const QString plainSizes = QStringLiteral("ID3v2 frame sizes read as plain numbers // File=");
    const QString extendedHeader = QStringLiteral("ID3v2 extended header flag ignored // File=");
    const struct {
        const char* Name;
        Mp3Fixture File;
        QStringList Log; // each line followed by the path
        QString CoverArt;
    } cases[] = {
        {"plain frame sizes",
         tagged(std::move(Mp3Fixture(4).PlainFrameSizes().Picture(3, "image/jpeg", cover))),
         {plainSizes},
         "Yes (image/jpeg)"},
        {"extended header flag without one",
         tagged(std::move(Mp3Fixture(4).Flags(0x40))),
         {extendedHeader},
         "No"},
        {"both",
         tagged(
             std::move(Mp3Fixture(4).Flags(0x40).PlainFrameSizes().Picture(3, "image/png", cover))),
         {plainSizes, extendedHeader},
         "Yes (image/png)"},
        {"2.3 extended header flag without one",
         tagged(std::move(Mp3Fixture(3).Flags(0x40))),
         {extendedHeader},
         "No"},
    };
    for (const auto& c : cases) {
        Analyser a;
        const QString path = a.Write("01 - Song.mp3", c.File);
        TMP3FileData* record = a.Analyse(path);
        ASSERT_NE(record, nullptr) << c.Name;
        const TMP3TagData& t = record->MP3TagData;
        EXPECT_EQ(t.Artist, "Artist") << c.Name;
        EXPECT_EQ(t.Title, "Song") << c.Name;
        EXPECT_EQ(t.AlbumTitle, "Album") << c.Name;
        EXPECT_EQ(t.TrackNumber, "1") << c.Name;
        EXPECT_EQ(t.Genre, "House") << c.Name;
        EXPECT_EQ(t.CoverArt, c.CoverArt) << c.Name;
        // Reading such tags is not a mismatch; the file is only named in the log.
        EXPECT_FALSE(record->MP3Mismatch) << c.Name;
        QStringList expected;
        for (const QString& line : c.Log)
            expected.append(line + path);
        EXPECT_EQ(a.LogLines(), expected) << c.Name;
    }
}

// Lookup order, highest first: Cover.jpg, Front.jpg, Folder.jpg. Each newly written higher name
// takes over, and a folder named Cover.jpg is passed over. Lookups so far log nothing, so the log
// file does not exist yet.
TEST(FileAnalysis, PictureFileOrderAndReadOnlyNote) {
    TempDir dir;
    TActivityLog log(dir.File("log/Quenlor.log"));
    const QString mp3 = dir.File("a.mp3");
    EXPECT_EQ(GetPictureFileName(mp3, log), "");
    dir.Write("Folder.jpg", "f");
    EXPECT_EQ(GetPictureFileName(mp3, log), dir.File("Folder.jpg"));
    dir.Write("Front.jpg", "f");
    EXPECT_EQ(GetPictureFileName(mp3, log), dir.File("Front.jpg"));
    QDir().mkpath(dir.File("Cover.jpg")); // a folder is no picture
    EXPECT_EQ(GetPictureFileName(mp3, log), dir.File("Front.jpg"));
    QDir().rmdir(dir.File("Cover.jpg"));
    dir.Write("Cover.jpg", "c");
    EXPECT_EQ(GetPictureFileName(mp3, log), dir.File("Cover.jpg"));
    EXPECT_FALSE(QFileInfo::exists(log.FileName()));

    // Skipped as root, as in UnreadableFileIsAnalysedByItsName. A read-only Cover.jpg is still
    // returned, and a note naming it goes to the log.
    if (::geteuid() != 0) {
        QFile::setPermissions(dir.File("Cover.jpg"), QFileDevice::ReadOwner);
        EXPECT_EQ(GetPictureFileName(mp3, log), dir.File("Cover.jpg"));
        EXPECT_EQ(log.LogText(), "Covert art file is read-only // File=" + dir.File("Cover.jpg"));
    }
}

TEST(FileAnalysis, FileIsOnlyRead) {
    Analyser a;
    // A featuring marker, a Cover.jpg to embed, a "05" track and an ID3v1 year fallback give
    // analysis several corrections to note. The file's bytes and modification time must still be
    // unchanged afterwards.
    a.Options.MoveFeaturingsFromTitleToComments = true;
    a.Options.EmbedCoverArtDuringFixingProcess = true;
    a.Music.Write("Cover.jpg", "c");
    const QByteArray bytes = Mp3Fixture()
                                 .Text("TIT2", "Song (feat. X)")
                                 .Text("TRCK", "05")
                                 .ID3v1({.Year = "1999"})
                                 .Bytes();
    const QString path = a.Music.Write("x.mp3", bytes);
    const QDateTime before = QFileInfo(path).lastModified();
    ASSERT_NE(a.Analyse(path), nullptr);
    EXPECT_EQ(a.Music.Read("x.mp3"), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
}

} // namespace
