// Fix through the main window on real files, read back with TagLib.
#include "FixValues.h"
#include "MainWindowFixture.h"

#include "fixing/FileTimes.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Kind = ScriptedUiPort::Kind;
using Fields = Mp3Bytes::TID3v1Fields;

// A file with the usual frames; each value once, so that the test's value is the one read.
struct TTagValues {
    // Major ID3v2 version of the fixture; 4 makes Tagged write the date into TDRC instead of TYER.
    int Version = 3;
    QString Title = QStringLiteral("Title");
    QString Artist = QStringLiteral("Artist");
    QString Album = QStringLiteral("Album");
    QString Date = QStringLiteral("1999");
};

// Every frame is written once; TRCK is always "3" and TCON always "Rock".
Mp3Fixture Tagged(const TTagValues& v = {}) {
    return Mp3Fixture(v.Version)
        .Text("TPE1", v.Artist)
        .Text("TIT2", v.Title)
        .Text("TALB", v.Album)
        .Text("TRCK", "3")
        .Text(v.Version == 4 ? "TDRC" : "TYER", v.Date)
        .Text("TCON", "Rock");
}

// Keeps version 3 and the other defaults and changes only the title, which tells the files of a
// test apart.
Mp3Fixture Titled(const QString& title) {
    return Tagged({3, title});
}

// One Fix run over a single flagged file; FixValues and FixCase come from FixValues.h.
TEST_P(FixValues, WritesTheRowIntoTheTags) {
    const FixCase& c = GetParam();
    Write("a.mp3", c.file);
    Load();
    if (c.prepare)
        c.prepare(*this);
    // Read before the run, because the file is renamed to its computed name and is looked up under
    // it afterwards.
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();

    EXPECT_TRUE(ui.Texts(Kind::Warning).isEmpty()) << LogText().toStdString();
    ASSERT_TRUE(QFile::exists(PathOf(newName)));
    EXPECT_EQ(Cell(newName, mcMismatch), "No");
    EXPECT_EQ(state->MismatchCount(), 0);
    QFile file(PathOf(newName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The check gets both the TagLib view and the raw bytes, since the bytes show frame IDs that
    // TagLib merges, such as TYER reported as TDRC.
    c.check(ReadWithTagLib(PathOf(newName)), file.readAll());
    ExpectAudioIntact();
    ExpectIdle();
}

// Each case gives a name, the fixture file, an optional step run after Load (nullptr writes the
// values as read) and the check. Among the date cases, a changed year keeps month and day but
// drops the time (1999-05-17T10:11:12 with 2003 gives 2003-05-17), and 2004-02-29 moved to 2001
// becomes 2001-02-28, since 2001 has no 29 February.
const FixCase FixCases[] = {
    {"TrackNumberWithCount", Tagged().ID3v1({"Title", "Artist", "Album", "1999", "", 3, 17}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcTrackNumber, "3/12"); },
     [](const TTagLibView& v, const QByteArray&) {
         // The "/" is dropped on writing, so "3/12" becomes "312".
         EXPECT_EQ(v.Text("TRCK"), "312");
         // The ID3v1 track is one byte: 312 - 256 = 56.
         EXPECT_EQ(v.V1Track, 56);
     }},
    {"TrackNumberBeyondAnyInteger", Tagged().ID3v1({"Title", "Artist", "Album", "1999", "", 3, 17}),
     [](MainWindowFixture& f) {
         f.SetCell("a.mp3", mcTrackNumber, "123456789012345678901234567890");
     },
     [](const TTagLibView& v, const QByteArray&) {
         // The whole number is kept as text in TRCK.
         EXPECT_EQ(v.Text("TRCK"), "123456789012345678901234567890");
         // 210 is the number modulo 256: its last eight digits, 34567890, equal 135030 × 256 +
         // 210, and 10^8 is a multiple of 256.
         EXPECT_EQ(v.V1Track, 210);
     }},
    {"EmptyTrackNumberIsZero", Tagged(),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcTrackNumber, ""); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TRCK"), "0"); }},
    {"EmptyYearKeepsTYER", Tagged({3}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcYear, ""); },
     [](const TTagLibView& v, const QByteArray& bytes) {
         EXPECT_EQ(v.Version, 3);
         // Clearing the year in a 2.3 tag leaves its TYER frame and its value 1999 in place.
         EXPECT_TRUE(bytes.contains("TYER"));
         EXPECT_EQ(v.Text("TDRC"), "1999"); // TagLib shows TYER as TDRC
     }},
    {"EmptyYearRemovesTDRC", Tagged({4}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcYear, ""); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Count("TDRC"), 0); }},
    {"Version23YearIsTYER", Tagged({3}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcYear, "2001"); },
     [](const TTagLibView& v, const QByteArray& bytes) {
         EXPECT_EQ(v.Version, 3);
         // A year written into a 2.3 tag goes into TYER, and no TDRC frame appears.
         EXPECT_TRUE(bytes.contains("TYER"));
         EXPECT_FALSE(bytes.contains("TDRC"));
         EXPECT_EQ(v.Text("TDRC"), "2001");
     }},
    {"Version24WithoutRecordingTime", Mp3Fixture(4).Text("TPE1", "Artist").Text("TIT2", "Title"),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcYear, "2001"); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TDRC"), "2001"); }},
    {"Version24KeepsMonthAndDay", Tagged({4, "Title", "Artist", "Album", "1999-05-17T10:11:12"}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcYear, "2003"); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TDRC"), "2003-05-17"); }},
    {"LeapDayIntoAnOrdinaryYear", Mp3Fixture(4).Text("TPE1", "A").Text("TDRC", "2004-02-29"),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcYear, "2001"); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TDRC"), "2001-02-28"); }},
    {"OneCommentFrameKeepsItsLanguage",
     Tagged().Comment("first").Comment("second").Comment("loudness", "iTunNORM"),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcComments, "Hello"); },
     [](const TTagLibView& v, const QByteArray&) {
         // Of the three comments, the two without a description become one, with "Hello" and the
         // language the first one had; the iTunNORM frame stays.
         ASSERT_EQ(v.Comments.size(), 2);
         EXPECT_EQ(v.Comments[0].Language, "eng");
         EXPECT_EQ(v.Comments[0].Description, "");
         EXPECT_EQ(v.Comments[0].Text, "Hello");
         EXPECT_EQ(v.Comments[1].Description, "iTunNORM");
         EXPECT_EQ(v.Comments[1].Text, "loudness");
     }},
    {"NewCommentFrameWithLanguageXXX", Tagged(),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcComments, "Hello"); },
     [](const TTagLibView& v, const QByteArray&) {
         ASSERT_EQ(v.Comments.size(), 1);
         // A COMM frame created where none existed gets "XXX" as its language.
         EXPECT_EQ(v.Comments[0].Language, "XXX");
         EXPECT_EQ(v.Comments[0].Text, "Hello");
     }},
    {"EmptyCommentLeavesNoCommentFrame", Tagged().Comment("first"),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcComments, ""); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_TRUE(v.Comments.isEmpty()); }},
    {"NoID3v1TagIsCreated", Tagged(), nullptr,
     [](const TTagLibView& v, const QByteArray&) { EXPECT_FALSE(v.HasID3v1); }},
    {"ID3v1TagTakesTheValues", Tagged().ID3v1({"Old", "Old", "Old", "1980", "old comment", 1, 0}),
     [](MainWindowFixture& f) {
         f.SetCell("a.mp3", mcComments, "New comment");
         // The cells are edited so that the ID3v1 comment and genre have new values to take.
         f.SetCell("a.mp3", mcGenre, "Jazz");
     },
     [](const TTagLibView& v, const QByteArray&) {
         // Every ID3v1 field is taken from the ID3v2 values and the cells, replacing all the old
         // ones.
         EXPECT_EQ(v.V1Title, "Title");
         EXPECT_EQ(v.V1Artist, "Artist");
         EXPECT_EQ(v.V1Album, "Album");
         EXPECT_EQ(v.V1Year, "1999");
         EXPECT_EQ(v.V1Comment, "New comment");
         // The ID3v1 track comes from TRCK "3".
         EXPECT_EQ(v.V1Track, 3);
         EXPECT_EQ(v.V1Genre, 8); // Jazz
     }},
    {"GenreUnknownToID3v1", Tagged().ID3v1({"T", "A", "B", "1999", "", 3, 17}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcGenre, "Chillwave"); },
     [](const TTagLibView& v, const QByteArray&) {
         // The genre unknown to ID3v1 gets 255 there, and the text stays in TCON.
         EXPECT_EQ(v.V1Genre, 255);
         EXPECT_EQ(v.Text("TCON"), "Chillwave");
     }},
    {"FileWithoutID3v2GetsVersion24", Mp3Fixture(0).ID3v1({"T", "A", "B", "1999", "", 3, 17}),
     nullptr,
     [](const TTagLibView& v, const QByteArray& bytes) {
         // A file with only an ID3v1 tag gets a version 2.4 tag built from the ID3v1 values, with
         // the year alone in TDRC.
         EXPECT_EQ(v.Version, 4);
         EXPECT_EQ(v.Text("TIT2"), "T");
         EXPECT_EQ(v.Text("TRCK"), "3");
         EXPECT_EQ(v.Text("TDRC"), "1999");
         // A new tag area is 4096 bytes at most for these few frames.
         EXPECT_EQ(bytes.size(), 4096 + Mp3Bytes::Audio(4).size() + 128);
     }},
    {"OnlyTheFirstGenreChanges", Mp3Fixture(4).Text("TPE1", "A").Text("TCON", {"Rock", "Pop"}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcGenre, "Jazz"); },
     [](const TTagLibView& v, const QByteArray&) {
         // Only the first of the two TCON values is replaced; "Pop" stays.
         EXPECT_EQ(v.Texts.value("TCON"), QStringList({"Jazz", "Pop"}));
     }},
    {"OnlyTheFirstArtistChanges", Mp3Fixture(3).Text("TPE1", {"First", "Second"}),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcArtist, "One/Two"); },
     [](const TTagLibView& v, const QByteArray&) {
         // A "/" inside a value is dropped on writing: the second value stays.
         EXPECT_EQ(v.Text("TPE1"), "OneTwo/Second");
     }},
    {"TrailingSpaceOfTheArtist", Tagged(),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcArtist, "Someone "); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TPE1"), "Someone"); }},
    {"WideCharactersInUTF16", Tagged(),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcTitle, QString::fromUtf8("Чайка ✓")); },
     [](const TTagLibView& v, const QByteArray&) {
         // Characters outside Latin-1 are written and read back whole.
         EXPECT_EQ(v.Text("TIT2"), QString::fromUtf8("Чайка ✓"));
     }},
    // A year the tag keeps in the other version's frame is read, and written into the version's
    // own with the rest of its date.
    {"YearFramesOf23InA24Tag",
     Mp3Fixture(4).Text("TPE1", "A").Text("TIT2", "T").Text("TYER", "2004").Text("TDAT", "1703"),
     [](MainWindowFixture& f) { EXPECT_EQ(f.Cell("a.mp3", mcYear), "2004"); },
     [](const TTagLibView& v, const QByteArray& bytes) {
         // TDAT holds day then month, so "1703" is 17 March; it merges with TYER into TDRC
         // "2004-03-17", and both 2.3 frames are removed.
         EXPECT_EQ(v.Text("TDRC"), "2004-03-17");
         // The raw bytes confirm what TagLib's merged view cannot show: neither 2.3 frame ID is
         // left.
         EXPECT_FALSE(bytes.contains("TYER"));
         EXPECT_FALSE(bytes.contains("TDAT"));
     }},
    {"RecordingTimeInA23Tag", Mp3Fixture(3).Text("TPE1", "A").Text("TDRC", "2010-04-03"),
     [](MainWindowFixture& f) { EXPECT_EQ(f.Cell("a.mp3", mcYear), "2010"); },
     [](const TTagLibView& v, const QByteArray& bytes) {
         EXPECT_EQ(v.Version, 3);
         // The other way round: TDRC in a 2.3 tag is split into TYER "2010" and TDAT "0304" (day
         // 03, month 04), both Latin-1, and TDRC is removed.
         EXPECT_TRUE(bytes.contains(Mp3Bytes::Frame23("TYER", Mp3Bytes::Latin1("2010"))));
         EXPECT_TRUE(bytes.contains(Mp3Bytes::Frame23("TDAT", Mp3Bytes::Latin1("0304"))));
         EXPECT_FALSE(bytes.contains("TDRC"));
     }},
    // A date holds what the file held: no day, month or time is made up.
    {"YearOnlyDateStays", Tagged({4, "Title", "Artist", "Album", "2013"}), nullptr,
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TDRC"), "2013"); }},
    {"TimestampStaysWhileTheYearDoes",
     Tagged({4, "Title", "Artist", "Album", "2001-05-17T10:30:00"}), nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         // With the year unchanged the whole timestamp stays, unlike Version24KeepsMonthAndDay,
         // where a new year drops the time.
         EXPECT_EQ(v.Text("TDRC"), "2001-05-17T10:30:00");
     }},
    {"YearFromID3v1IsAYear",
     Mp3Fixture(4).Text("TPE1", "A").Text("TIT2", "T").ID3v1({"T", "A", "", "1337", "", 1, 17}),
     nullptr, [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TDRC"), "1337"); }},
    // The comment is the frame without a description; the others are other programs' data.
    {"CommentsOfOtherProgramsStay",
     Tagged()
         .Comment(" 00000A2B 00000B3C", "iTunNORM")
         .Comment("120", "MusicMatch_Tempo")
         .Comment("mine")
         .ID3v1({"Title", "Artist", "Album", "1999", "", 3, 17}),
     [](MainWindowFixture& f) { EXPECT_EQ(f.Cell("a.mp3", mcComments), "mine"); },
     [](const TTagLibView& v, const QByteArray& bytes) {
         // All three comment frames survive: the two described ones and "mine".
         ASSERT_EQ(v.Comments.size(), 3);
         // Encoding byte 0 (Latin-1) followed by the language code, as a COMM frame begins.
         const QByteArray eng("\0eng", 4);
         // The NUL that ends the description inside a COMM frame.
         const QByteArray end(1, '\0');
         // The described frames are written back byte for byte, Latin-1 encoding included.
         EXPECT_TRUE(bytes.contains(
             Mp3Bytes::Frame23("COMM", eng + "iTunNORM" + end + " 00000A2B 00000B3C")));
         EXPECT_TRUE(
             bytes.contains(Mp3Bytes::Frame23("COMM", eng + "MusicMatch_Tempo" + end + "120")));
         // The ID3v1 comment is taken from the frame without a description.
         EXPECT_EQ(v.V1Comment, "mine");
     }},
    // A value written back unchanged keeps its frame's bytes: language, track count, encoding.
    {"UnchangedFramesKeepTheirBytes",
     Mp3Fixture(4)
         .Text("TPE1", "Artist")
         .Raw("TIT2", QByteArray("\x03"
                                 "Caf\xC3\xA9",
                                 6))
         .Text("TRCK", "1/12")
         .Comment("Nice"),
     nullptr,
     [](const TTagLibView& v, const QByteArray& bytes) {
         // The UTF-8 title frame reappears unchanged, not re-encoded.
         EXPECT_TRUE(bytes.contains(Mp3Bytes::Frame24("TIT2", QByteArray("\x03"
                                                                         "Caf\xC3\xA9",
                                                                         6))));
         // The track count "/12" stays because the value was not changed.
         EXPECT_EQ(v.Text("TRCK"), "1/12");
         ASSERT_EQ(v.Comments.size(), 1);
         // The comment keeps its language because its value was not changed.
         EXPECT_EQ(v.Comments[0].Language, "eng");
     }},
    {"TrackCountStaysWithANewNumber", Mp3Fixture(3).Text("TPE1", "A").Text("TRCK", "1/12"),
     [](MainWindowFixture& f) { f.SetCell("a.mp3", mcTrackNumber, "2"); },
     [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.Text("TRCK"), "2/12"); }},
    // ID3v1 keeps its track number, and takes no value it can hold nothing of.
    {"ID3v11KeepsItsTrackBesideALongComment",
     Tagged()
         .Comment("a comment of thirty characters")
         .ID3v1({"Title", "Artist", "Album", "1999", "short", 3, 17}),
     nullptr,
     [](const TTagLibView& v, const QByteArray&) {
         // Thirty characters do not fit beside the track: ID3v1.1 keeps 28 comment bytes before
         // the track byte, so the comment loses "rs" and the track stays 3.
         EXPECT_EQ(v.V1Track, 3);
         EXPECT_EQ(v.V1Comment, "a comment of thirty characte");
     }},
    {"ID3v1KeepsAFieldItCannotHold",
     Tagged()
         .Comment(QString::fromUtf8("中文评论"))
         .ID3v1({"Title", "Artist", "Album", "1999", "", 3, 17}),
     nullptr, [](const TTagLibView& v, const QByteArray&) { EXPECT_EQ(v.V1Comment, ""); }},
    {"NoGenreWritesNoGenreFrame", Mp3Fixture(3).Text("TPE1", "A").Text("TIT2", "T"), nullptr,
     [](const TTagLibView& v, const QByteArray& bytes) {
         // With no genre, no TCON frame is written, not even an empty one.
         EXPECT_EQ(v.Count("TCON"), 0);
         EXPECT_FALSE(bytes.contains("TCON"));
     }},
};

// The test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Fix, FixValues, testing::ValuesIn(FixCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FixTest : public MainWindowFixture {};

TEST_F(FixTest, ArtistExceptionKeepsItsSlashBetweenValues) {
    // "AC/DC" is passed in LoadReferenceData's second list, which the test name calls an artist
    // exception.
    LoadReferenceData({}, {"AC/DC"});
    Write("a.mp3", Mp3Fixture(3).Text("TPE1", {"X", "Y", "Extra"}).Text("TIT2", "T"));
    Write("b.mp3", Mp3Fixture(3).Text("TPE1", "Foo").Text("TIT2", "U"));
    Write("c.mp3", Mp3Fixture(3).Text("TPE1", {"AC", "DC"}).Text("TIT2", "V"));
    Load();
    // The two values "AC" and "DC" are shown joined with "/" in the cell.
    EXPECT_EQ(Cell("c.mp3", mcArtist), "AC/DC");
    SetCell("a.mp3", mcArtist, "AC/DC");
    SetCell("b.mp3", mcArtist, "Foo/Bar");
    state->FixToolButtonClick();
    QMap<QString, QString> artists;
    // Keyed by title, since the Fix run renames the files; the values are joined with '|', so any
    // value boundary TagLib reports would show up as '|'.
    for (int row = 0; row < List().Count(); ++row)
        artists[List().Cell(row, mcTitle)] =
            ReadWithTagLib(PathOf(List().Cell(row, mcName))).Texts.value("TPE1").join(u'|');
    // The parts go over the values by position; the value beyond them stays.
    EXPECT_EQ(artists.value("T"), "AC/DC/Extra");
    // Any other name is one value, written without its "/".
    EXPECT_EQ(artists.value("U"), "FooBar");
    EXPECT_EQ(artists.value("V"), "AC/DC"); // TagLib keeps a 2.3 list as one text
    ExpectAudioIntact();
}

// The reference line "Artist\tBlues" gives the fixture's artist a learned genre.
TEST_F(FixTest, LearnedGenreReplacesTheCell) {
    LoadReferenceData({"Artist\tBlues"});
    Write("a.mp3", Tagged());
    Load();
    // Until the Fix run the cell shows the file's own genre.
    EXPECT_EQ(Cell("a.mp3", mcGenre), "Rock");
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    // The learned genre reaches the cell, the record and the file alike.
    EXPECT_EQ(Cell(newName, mcGenre), "Blues");
    EXPECT_EQ(List().Row(Row(newName)).Data->MP3TagData.Genre, "Blues");
    EXPECT_EQ(ReadWithTagLib(PathOf(newName)).Text("TCON"), "Blues");
}

TEST_F(FixTest, TitleIsCleanedAndFormattedWhenTheOptionsAsk) {
    state->Options().FormatTitleDuringFixingProcess = true;
    state->Options().CleanAttributesDuringReadingProcess = true;
    Write("a.mp3", Tagged());
    Load();
    // Worked example: the leading, trailing and doubled spaces go, the curly quotes U+2018 and
    // U+2019 become straight, and "the" and "road" are capitalized, while the quoted word stays
    // lowercase.
    SetCell("a.mp3", mcTitle, QString::fromUtf8("  the \u2018long\u2019  road  "));
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    const QString title = Cell(newName, mcTitle);
    EXPECT_EQ(title, "The 'long' Road");
    // The formatted title is what the file, the cell and the record all receive.
    EXPECT_EQ(ReadWithTagLib(PathOf(newName)).Text("TIT2"), title);
    EXPECT_EQ(List().Row(Row(newName)).Data->MP3TagData.Title, title);
}

TEST_F(FixTest, RowAndRecordFollowTheRename) {
    Write("a.mp3", Tagged());
    Load();
    // The file is flagged because its name differs from its computed name.
    ASSERT_EQ(state->MismatchCount(), 1);
    const QString newName = Cell("a.mp3", mcComputedName);
    ASSERT_NE(newName, "a.mp3");
    // The record pointer is taken before the run: the same record must then carry the new path and
    // values.
    const TMP3FileData* record = List().Row(Row("a.mp3")).Data;
    state->FixToolButtonClick();
    EXPECT_FALSE(QFile::exists(PathOf("a.mp3")));
    // The record follows the rename: full path, computed name, cleared flag and the track from the
    // file.
    EXPECT_EQ(record->FileName, PathOf(newName));
    EXPECT_EQ(record->ComputedMP3Name, newName);
    EXPECT_FALSE(record->MP3Mismatch);
    EXPECT_EQ(record->MP3TagData.TrackNumber, "3");
    // The status line counts one file and no mismatch after the run.
    EXPECT_EQ(state->StatusText(), "1 file(s) - 0 mismatch(es)");
    // Renaming changed the list, so the statistics are no longer valid.
    EXPECT_FALSE(state->StatisticsValid());
    // Shown again from its record, the row reads the same.
    const auto cells = List().Row(0).Cells;
    // A refresh rebuilds the row from its record and must show the same cells and no mismatch.
    state->RefreshToolButtonClick();
    EXPECT_EQ(List().Row(0).Cells, cells);
    EXPECT_EQ(state->MismatchCount(), 0);
}

TEST_F(FixTest, FileWithItsComputedNameIsRewrittenInPlace) {
    Write("x.mp3", Tagged().Comment("old"));
    Load();
    const QString name = Cell("x.mp3", mcComputedName);
    // The refresh keeps the file at x.mp3, and the Fix run then moves it to its computed name.
    state->RefreshToolButtonClick(); // nothing changes for a listed file
    state->FixToolButtonClick();     // renames it
    ASSERT_TRUE(QFile::exists(PathOf(name)));
    // Flagged again by a changed value, it keeps its name and gets its new tags.
    SetCell(name, mcComments, "new");
    // SetCell alone does not flag a row (see UnflaggedRowIsLeftAloneUnlessFixingIsForced), so the
    // flag is set on the record by hand.
    List().Row(Row(name)).Data->MP3Mismatch = true;
    state->FixToolButtonClick();
    // The file keeps its name and gets the new comment, and the row is no longer flagged.
    EXPECT_EQ(ReadWithTagLib(PathOf(name)).Comments.value(0).Text, "new");
    EXPECT_EQ(Cell(name, mcMismatch), "No");
    ExpectAudioIntact();
}

TEST_F(FixTest, ExistingFileOfTheComputedNameIsNeverReplaced) {
    // Five audio frames here and seven in the other file make the two files' bytes differ.
    Write("a.mp3", Tagged().AudioFrames(5));
    Load();
    const QString newName = Cell("a.mp3", mcComputedName);
    const QByteArray other = Mp3Fixture(3).Text("TIT2", "Other").AudioFrames(7).Bytes();
    // Another file already sits at a.mp3's computed name.
    WriteBytes(newName, other);
    SetCell("a.mp3", mcComments, "written anyway");
    state->FixToolButtonClick();

    // The existing file keeps every byte, yet a.mp3's tags are still written.
    EXPECT_EQ(music.Read(newName), other);
    EXPECT_EQ(ReadWithTagLib(PathOf("a.mp3")).Comments.value(0).Text, "written anyway");
    // The rename did not happen, so the row stays flagged and the record keeps the old path.
    EXPECT_EQ(Cell("a.mp3", mcMismatch), "Yes");
    EXPECT_EQ(state->MismatchCount(), 1);
    EXPECT_EQ(List().Row(Row("a.mp3")).Data->FileName, PathOf("a.mp3"));
    // A rename refused this way only goes to the log and raises no warning.
    EXPECT_TRUE(LogText().contains("File not renamed // File=" + PathOf("a.mp3")));
    EXPECT_TRUE(ui.Texts(Kind::Warning).isEmpty());
    ExpectAudioIntact();
}

TEST_F(FixTest, UnflaggedRowIsLeftAloneUnlessFixingIsForced) {
    Write("a.mp3", Tagged());
    Load();
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    const QByteArray fixed = music.Read(newName);
    // Editing a cell does not set the mismatch flag.
    SetCell(newName, mcComments, "changed in the row only");

    state->FixToolButtonClick();
    // The unflagged row is not written.
    EXPECT_EQ(music.Read(newName), fixed);

    state->Options().ForceFixStateToEnabled = true;
    state->FixToolButtonClick();
    // ForceFixStateToEnabled writes the unflagged row too.
    EXPECT_EQ(ReadWithTagLib(PathOf(newName)).Comments.value(0).Text, "changed in the row only");
}

TEST_F(FixTest, SelectionFixesOnlyTheSelectedRows) {
    Write("a.mp3", Titled("One"));
    Write("b.mp3", Titled("Two"));
    Write("c.mp3", Titled("Three"));
    Load();
    Select({"a.mp3", "c.mp3"});
    // Fix1Click runs the Fix command on the selected rows only.
    state->Fix1Click();
    EXPECT_TRUE(QFile::exists(PathOf("b.mp3")));
    EXPECT_FALSE(QFile::exists(PathOf("a.mp3")));
    EXPECT_FALSE(QFile::exists(PathOf("c.mp3")));
    // b.mp3 stays flagged.
    EXPECT_EQ(state->MismatchCount(), 1);
    // The progress maximum is the number of selected rows, 2.
    EXPECT_EQ(ui.ProgressMaximum, 2);
    ExpectIdle();
}

TEST_F(FixTest, PreserveFileDateTimeKeepsTheTimeThroughTheRename) {
    state->Options().PreserveFileDateTime = true;
    const QString path = Write("a.mp3", Tagged());
    Write("b.mp3", Titled("Other"));
    // Nanoseconds are set too, so that the check sees the sub-second part come back.
    const timespec old{1000000000, 123456789};
    ASSERT_TRUE(SetLastWriteTime(path, old));
    ASSERT_TRUE(SetLastWriteTime(PathOf("b.mp3"), old));
    Load();
    // b.mp3 cannot take its computed name: its time is kept all the same.
    WriteBytes(Cell("b.mp3", mcComputedName), Mp3Fixture(3).Bytes());
    // b.mp3 cannot be renamed because a file with its computed name was just created.
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    // The renamed file and the one left at its name both keep the time to the nanosecond.
    for (const QString& name : {newName, QStringLiteral("b.mp3")}) {
        const auto time = GetLastWriteTime(PathOf(name));
        ASSERT_TRUE(time) << name.toStdString();
        EXPECT_EQ(time->tv_sec, old.tv_sec);
        EXPECT_EQ(time->tv_nsec, old.tv_nsec);
    }
}

TEST_F(FixTest, WithoutPreserveFileDateTimeTheTimeMoves) {
    const QString path = Write("a.mp3", Tagged());
    ASSERT_TRUE(SetLastWriteTime(path, {1000000000, 0}));
    Load();
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    // Without the option, the write leaves a time later than the one set.
    EXPECT_GT(GetLastWriteTime(PathOf(newName))->tv_sec, 1000000000);
}

// The cover picture the fix embeds, by the pictures in the folder.
struct CoverCase {
    // Suffix of the gtest test name.
    const char* name;
    QStringList pictures; // each file holds its own name as bytes
    const char* embedded; // "" when none is
    friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }
};

class FixCover : public MainWindowFixture, public testing::WithParamInterface<CoverCase> {};

// With EmbedCoverArtDuringFixingProcess on, the Fix run picks one picture from the file's own
// folder.
TEST_P(FixCover, PicksTheFolderPicture) {
    const CoverCase& c = GetParam();
    state->Options().EmbedCoverArtDuringFixingProcess = true;
    Write("album/a.mp3", Tagged());
    // Each picture file holds its own name as bytes, so the embedded data tells which file was
    // taken.
    for (const QString& picture : c.pictures)
        music.Write("album/" + picture, picture.toLatin1());
    Load("album");
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    const TTagLibView v = ReadWithTagLib(music.File("album/" + newName));
    // An empty embedded string marks the case where no picture qualifies.
    if (*c.embedded == 0) {
        EXPECT_TRUE(v.Pictures.isEmpty());
        EXPECT_EQ(Cell(newName, mcCoverArt), "No");
        return;
    }
    ASSERT_EQ(v.Pictures.size(), 1);
    // The picture goes in as a front cover (type 3) with the jpeg MIME type and an empty
    // description.
    EXPECT_EQ(v.Pictures[0].Type, 3);
    EXPECT_EQ(v.Pictures[0].MIMEType, "image/jpeg");
    EXPECT_EQ(v.Pictures[0].Description, "");
    EXPECT_EQ(v.Pictures[0].Data, QByteArray(c.embedded));
    EXPECT_EQ(Cell(newName, mcCoverArt), "Yes (image/jpeg)");
    EXPECT_EQ(List().Row(Row(newName)).Data->MP3TagData.CoverArt, "Yes (image/jpeg)");
}

// The cases show the precedence Cover.jpg, then Front.jpg, then Folder.jpg, whatever order the
// files were created in; "cover.jpg" in lower case is not taken.
const CoverCase CoverCases[] = {
    {"NoPicture", {}, ""},
    {"FolderOnly", {"Folder.jpg"}, "Folder.jpg"},
    {"FrontBeforeFolder", {"Folder.jpg", "Front.jpg"}, "Front.jpg"},
    {"CoverFirst", {"Folder.jpg", "Front.jpg", "Cover.jpg"}, "Cover.jpg"},
    {"NamesAreCaseSensitive", {"cover.jpg", "Folder.jpg"}, "Folder.jpg"},
};

INSTANTIATE_TEST_SUITE_P(Fix, FixCover, testing::ValuesIn(CoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// a.mp3 lies in the library home itself; the Cover.jpg there is not embedded by the Fix run, and
// the file's PNG stays.
TEST_F(FixTest, PictureInTheLibraryHomeFolderIsNotEmbedded) {
    state->Options().EmbedCoverArtDuringFixingProcess = true;
    state->Options().MusicLibraryHomePath = music.Path();
    Write("a.mp3", Tagged().Picture(3, "image/png", "PNGDATA"));
    music.Write("Cover.jpg", "JPEG");
    Load();
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    const TTagLibView v = ReadWithTagLib(PathOf(newName));
    ASSERT_EQ(v.Pictures.size(), 1);
    EXPECT_EQ(v.Pictures[0].Data, "PNGDATA");
    EXPECT_EQ(Cell(newName, mcCoverArt), "Yes (image/png)");
}

TEST_F(FixTest, EmbeddedPictureSurvivesAnEarlierFrontCover) {
    state->Options().EmbedCoverArtDuringFixingProcess = true;
    // Two front covers in the file; both make way for the folder's Cover.jpg.
    Write("album/a.mp3", Tagged().Picture(3, "image/png", "FIRST").Picture(3, "image/png", "2ND"));
    music.Write("album/Cover.jpg", "NEW");
    Load("album");
    const QString newName = Cell("a.mp3", mcComputedName);
    state->FixToolButtonClick();
    const TTagLibView v = ReadWithTagLib(music.File("album/" + newName));
    // One picture remains: the new JPEG.
    ASSERT_EQ(v.Pictures.size(), 1);
    EXPECT_EQ(v.Pictures[0].Data, "NEW");
    EXPECT_EQ(Cell(newName, mcCoverArt), "Yes (image/jpeg)");
}

// Holds the advisory lock that other programs writing a file take.
class TFileLock {
public:
    // flock needs only an open descriptor, so read-only suffices; O_CLOEXEC keeps it out of child
    // processes. A failed open or lock makes the EXPECT fail the test.
    explicit TFileLock(const QString& path)
        : FFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(FFd, LOCK_EX), 0);
    }
    // Closing the descriptor releases the lock when the object leaves its scope.
    ~TFileLock() { ::close(FFd); }

private:
    int FFd;
};

// A file removed by another program between the browse and the fix counts with the files that
// cannot be written: nothing vanishes from a run without a word.
TEST_F(FixTest, FilesThatCannotBeWrittenOrAreGoneAreSkippedAndCountedOnce) {
    // Five files: two that can be written, one removed after Load, one damaged and one locked.
    Write("good1.mp3", Titled("One"));
    const QString gonePath = music.Write("gone.mp3", Titled("Gone").Bytes());
    // The TIT2 frame carries encoding byte 7, outside ID3v2's range of 0 to 3.
    const QByteArray damaged = Mp3Fixture(3).Raw("TIT2", "\x07odd").AudioFrames(6).Bytes();
    WriteBytes("damaged.mp3", damaged);
    const QString lockedPath = Write("locked.mp3", Titled("Locked"));
    Write("good2.mp3", Titled("Two"));
    const QByteArray lockedBytes = music.Read("locked.mp3");
    Load();
    // All five files are flagged after Load.
    ASSERT_EQ(state->MismatchCount(), 5);
    const auto damagedCells = List().Row(Row("damaged.mp3")).Cells;
    // The locked row gets a changed artist, with a trailing space, so that there is something to
    // write.
    SetCell("locked.mp3", mcArtist, "Changed ");
    const auto lockedCells = List().Row(Row("locked.mp3")).Cells;
    // The locked row's tag values are copied before the run, to show that the failure leaves its
    // record as it was.
    const TMP3TagData lockedValues = List().Row(Row("locked.mp3")).Data->MP3TagData;
    const auto goneCells = List().Row(Row("gone.mp3")).Cells;
    // Removed after Load, so its row is still listed when the run reaches it.
    ASSERT_TRUE(QFile::remove(gonePath));
    {
        // The lock is held only while the Fix run goes on.
        TFileLock lock(lockedPath);
        state->FixToolButtonClick();
    }
    EXPECT_EQ(music.Read("damaged.mp3"), damaged);
    EXPECT_EQ(music.Read("locked.mp3"), lockedBytes);
    EXPECT_EQ(List().Row(Row("damaged.mp3")).Cells, damagedCells);
    EXPECT_EQ(List().Row(Row("locked.mp3")).Cells, lockedCells);
    EXPECT_EQ(List().Row(Row("locked.mp3")).Data->MP3TagData, lockedValues);
    EXPECT_EQ(List().Row(Row("gone.mp3")).Cells, goneCells);
    EXPECT_FALSE(QFile::exists(gonePath));
    EXPECT_FALSE(QFile::exists(PathOf("good1.mp3")));
    EXPECT_FALSE(QFile::exists(PathOf("good2.mp3")));
    // good1 and good2 were fixed; the three failed files stay flagged.
    EXPECT_EQ(state->MismatchCount(), 3);
    // Each failed file is counted once: 3.
    EXPECT_EQ(state->FailedFileCount(), 3);

    const QString log = LogText();
    EXPECT_TRUE(log.contains("File not fixed // File=" + PathOf("damaged.mp3") + " // "));
    EXPECT_TRUE(log.contains("File not fixed // File=" + lockedPath + " // "));
    // The locked file's log entry gives the lock as the reason.
    EXPECT_TRUE(log.contains("in use by another process"));
    // The removed file's entry includes the system's "No such file or directory" text.
    EXPECT_TRUE(log.contains("File not fixed // File=" + gonePath + " // Cannot open file \"" +
                             gonePath + "\". No such file or directory"))
        << log.toStdString();
    // One warning with the count and the log file name, its lines split by "\r".
    EXPECT_EQ(ui.Texts(Kind::Warning),
              QStringList("3 file(s) could not be fixed.\rThe activity log names each file and "
                          "the error:\r" +
                          state->Log().FileName()));
    // Failed files make a warning, never an error.
    EXPECT_TRUE(ui.Texts(Kind::Error).isEmpty());
    ExpectAudioIntact();
    ExpectIdle();
}

TEST_F(FixTest, StopRequestEndsTheRunWithItsClosingSteps) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        Write(name, Titled(name));
    Load();
    // The stop is requested on the third pending-events call of the run.
    StopAtEventCall(3);
    state->FixToolButtonClick();
    // Two of the four files were fixed before the stop, so two stay flagged.
    EXPECT_EQ(state->MismatchCount(), 2);
    // The stop request is cleared when the run ends.
    EXPECT_FALSE(state->StopRequested());
    ExpectIdle();
}

TEST_F(FixTest, UnexpectedErrorStillRunsTheClosingSteps) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        Write(name, Titled(name));
    Load();
    int calls = 0;
    // Throws on the second pending-events call, in the middle of the run.
    ui.OnPendingEvents = [&] {
        if (++calls == 2)
            throw std::runtime_error("the window went away");
    };
    // The exception leaves the command, yet the run's closing steps still happen.
    EXPECT_THROW(state->FixToolButtonClick(), std::runtime_error);
    ui.OnPendingEvents = nullptr;
    // One of the three files was fixed before the throw.
    EXPECT_EQ(state->MismatchCount(), 2);
    ExpectIdle();
    EXPECT_THROW(
        {
            ui.OnPendingEvents = [] { throw std::runtime_error("again"); };
            state->RefreshToolButtonClick();
        },
        std::runtime_error);
    ExpectIdle();
}

TEST_F(FixTest, FixOfEveryRowNotesOnlyTheFixedRows) {
    // Empty reference data, so every note comes from these two files.
    LoadReferenceData({});
    Write("a.mp3", Tagged({3, "T", "Ann", "First"}));
    Write("b.mp3", Tagged({3, "T", "Bob", "Second"}));
    Load();
    const QString bName = Cell("b.mp3", mcComputedName);
    Select({"b.mp3"});
    state->Fix1Click();
    ASSERT_EQ(Cell(bName, mcMismatch), "No");
    // Load noted both rows, and fixing b keeps the list at two entries.
    EXPECT_EQ(state->ReferenceData().NewArtistAlbumGenreList().size(), 2);

    SetCell("a.mp3", mcGenre, "Jazz");
    // b is already fixed, so this run writes only a, with its new genre.
    state->FixToolButtonClick(); // b is no longer flagged
    // A Fix run over the flagged rows leaves only the entries of the rows it wrote, in the form
    // "Artist\tAlbum|Genre".
    EXPECT_EQ(state->ReferenceData().NewArtistAlbumGenreList(), QStringList("Ann\tFirst|Jazz"));
}

TEST_F(FixTest, FixOfTheSelectionReplacesTheRowsNote) {
    LoadReferenceData({});
    Write("a.mp3", Tagged({3, "T", "Ann", "First"}));
    Write("b.mp3", Tagged({3, "T", "Bob", "Second"}));
    Load();
    const QStringList before = state->ReferenceData().NewArtistAlbumGenreList();
    // Load has already noted each row's artist, album and genre.
    ASSERT_TRUE(before.contains("Ann\tFirst|Rock"));
    SetCell("a.mp3", mcGenre, "Jazz");
    Select({"a.mp3"});
    state->Fix1Click();
    const QStringList after = state->ReferenceData().NewArtistAlbumGenreList();
    // Fixing the selection replaces a's entry and keeps b's.
    EXPECT_TRUE(after.contains("Ann\tFirst|Jazz"));
    EXPECT_FALSE(after.contains("Ann\tFirst|Rock"));
    EXPECT_TRUE(after.contains("Bob\tSecond|Rock"));
}

TEST_F(FixTest, RefreshRemovesRowsWhoseFileIsGone) {
    Write("a.mp3", Titled("One"));
    Write("b.mp3", Titled("Two"));
    Write("c.mp3", Titled("Three"));
    Load();
    ASSERT_EQ(state->MismatchCount(), 3);
    // The catalogue size is kept, to show that removing rows does not shrink it.
    const int catalogued = int(state->Catalogue().size());
    QFile::remove(PathOf("a.mp3"));
    QFile::remove(PathOf("c.mp3"));
    // The selection includes the two files already removed.
    Select({"a.mp3", "b.mp3", "c.mp3"});
    state->Refresh1Click();
    // Only b.mp3 is left, and the mismatch count drops with the removed rows.
    EXPECT_EQ(List().Count(), 1);
    EXPECT_EQ(List().Cell(0, mcName), "b.mp3");
    EXPECT_EQ(state->MismatchCount(), 1);
    EXPECT_EQ(int(state->Catalogue().size()), catalogued);
    ExpectIdle();

    // Refreshing twice with nothing changed keeps the count at 1.
    state->RefreshToolButtonClick();
    state->RefreshToolButtonClick();
    EXPECT_EQ(state->MismatchCount(), 1);
    QFile::remove(PathOf("b.mp3"));
    state->RefreshToolButtonClick();
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(state->MismatchCount(), 0);
    // With no rows left the status line counts zero files.
    EXPECT_EQ(state->StatusText(), "0 file(s) - 0 mismatch(es)");
}

TEST_F(FixTest, CommandsWaitForARunningOperation) {
    Write("a.mp3", Tagged());
    Load();
    const QByteArray before = music.Read("a.mp3");
    bool tried = false;
    // The hook runs once, between two rows of the refresh below.
    ui.OnPendingEvents = [&] {
        if (tried)
            return;
        tried = true;
        // Gestures that reach the window between two rows of a refresh.
        SelectAll();
        // While an operation runs, the menu does not offer Fix.
        EXPECT_FALSE(state->PopupMenu1Popup().Fix);
        state->Fix1Click();
        state->Comments1Click();
    };
    state->RefreshToolButtonClick();
    EXPECT_TRUE(tried);
    // The file is unchanged: neither the Fix nor the comment command ran during the refresh.
    EXPECT_EQ(music.Read("a.mp3"), before);
}

} // namespace
