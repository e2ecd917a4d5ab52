// The properties dialog's state on real files: filled from the row, confirmed, read back with
// TagLib.
#include "MainWindowFixture.h"

#include "app/PropertiesDialogState.h"
#include "fixing/FileTimes.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Kind = ScriptedUiPort::Kind;
using TConfirmed = TPropertiesDialogState::TConfirmed;

// Encodes a plain dark-cyan picture, 40x30 unless a size is given, in the named Qt image format; a
// format Qt cannot write fails the test and returns empty bytes.
QByteArray Encoded(const char* format, QSize size = {40, 30}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A 1x1 GIF, which the tag keeps whether or not a codec shows it.
const QByteArray Gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000"
                                           "002c00000000010001000002024401003b");

// An APIC frame's content with a description.
QByteArray PictureContent(const QByteArray& mime, int type, const QByteArray& description,
                          const QByteArray& data) {
    // Builds the frame body in ID3v2 APIC order: an encoding byte of zero, the MIME type ended by
    // a NUL, the picture type byte, the description ended by a NUL, then the picture bytes.
    return QByteArray(1, '\0') + mime + '\0' + char(type) + description + '\0' + data;
}

Mp3Fixture Sample(int version = 3) {
    // Version 4 stores the year in TDRC and the other versions in TYER; the second comment carries
    // the description "other", so it belongs to no field of the dialog.
    return Mp3Fixture(version)
        .Text("TPE1", "Artist")
        .Text("TIT2", "Song")
        .Text("TALB", "Album")
        .Text("TRCK", "5")
        .Text(version == 4 ? "TDRC" : "TYER", "1999")
        .Text("TCON", "Rock")
        .Comment("first")
        .Comment("second", "other")
        .ID3v1({"Song", "Artist", "Album", "1999", "v1 comment", 5, 17});
}

class PropertiesTest : public MainWindowFixture {
public:
    // One dialog state object, reached through the window state, serves every open and confirm in
    // a test.
    TPropertiesDialogState& Dialog() { return state->PropertiesDialog(); }

    // Loads the music folder and opens the dialog on the one file.
    void OpenOn(const QString& name) {
        Load();
        Select({name});
        // A failed ASSERT ends only this helper, so the caller's later checks still run against an
        // unopened dialog.
        ASSERT_TRUE(Dialog().Open());
    }
    // Reads the file back with TagLib rather than with the program's own reader.
    TTagLibView Read(const QString& name) { return ReadWithTagLib(PathOf(name)); }
};

// One confirm of the dialog: the file it starts from, what is typed, what TagLib reads after.
struct ConfirmCase {
    // Name, file factory, artist exceptions, edit and TagLib check of one case; the exceptions go
    // into the reference data before the file is loaded.
    const char* name;
    std::function<Mp3Fixture()> file;
    QStringList exceptions;
    std::function<void(TPropertiesValues&)> edit;
    std::function<void(const TTagLibView&)> check;
    friend void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }
};

class PropertiesConfirm : public PropertiesTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(PropertiesConfirm, WritesBothTagsRecordAndRow) {
    const ConfirmCase& c = GetParam();
    // The reference data must be loaded before the dialog opens, because how a slash in the artist
    // is written depends on the exception list.
    LoadReferenceData({}, c.exceptions);
    Write("a.mp3", c.file());
    OpenOn("a.mp3");
    c.edit(Dialog().Values());
    // Copies the typed values before Confirm, so the record and cells are checked against what was
    // typed, not against what the dialog holds afterwards.
    const TPropertiesValues typed = Dialog().Values();
    state->SetStatisticsValid(true);

    // On failure the error messages are printed, so the reason a case was refused shows in the
    // output.
    ASSERT_EQ(Dialog().Confirm(), TConfirmed::Written)
        << ui.Texts(Kind::Error).join(" | ").toStdString();

    c.check(Read("a.mp3"));
    const TMP3TagData& record = List().Row(Row("a.mp3")).Data->MP3TagData;
    EXPECT_EQ(record.Artist, typed.Artist);
    EXPECT_EQ(record.Title, typed.Title);
    EXPECT_EQ(record.TrackNumber, typed.TrackNumber);
    EXPECT_EQ(record.Year, typed.Year);
    EXPECT_EQ(record.Genre, typed.Genre);
    // The dialog's Comments field is stored as the record's Comment.
    EXPECT_EQ(record.Comment, typed.Comments);
    EXPECT_EQ(Cell("a.mp3", mcArtist), typed.Artist);
    EXPECT_EQ(Cell("a.mp3", mcTitle), typed.Title);
    // The row is shown again: the name the new values call for.
    EXPECT_TRUE(Cell("a.mp3", mcComputedName).contains(typed.Title))
        << Cell("a.mp3", mcComputedName).toStdString();
    // A successful write clears the statistics flag; a failed write keeps it, as the
    // unwritable-file test shows.
    EXPECT_FALSE(state->StatisticsValid());
    EXPECT_TRUE(QFile::exists(PathOf("a.mp3")));
    ExpectIdle();
    ExpectAudioIntact();
}

const ConfirmCase ConfirmCases[] = {
    {"NoChangeWritesTheRowAndKeepsOtherProgramsComments",
     [] { return Sample(); },
     {},
     [](TPropertiesValues&) {},
     [](const TTagLibView& v) {
         // With nothing typed the frames keep their values, and the comment with description
         // "other" survives beside the one the dialog edits.
         EXPECT_EQ(v.Text("TPE1"), "Artist");
         EXPECT_EQ(v.Text("TIT2"), "Song");
         EXPECT_EQ(v.Text("TRCK"), "5");
         EXPECT_EQ(v.Text("TCON"), "Rock");
         ASSERT_EQ(v.Comments.size(), 2);
         EXPECT_EQ(v.Comments[0].Text, "first");
         EXPECT_EQ(v.Comments[1].Description, "other");
         EXPECT_EQ(v.Comments[1].Text, "second");
         // The ID3v1 comment was "v1 comment" in the sample; the write replaces it with the
         // dialog's comment, "first".
         EXPECT_EQ(v.V1Comment, "first");
     }},
    {"EveryField",
     [] { return Sample(); },
     {},
     [](TPropertiesValues& d) {
         d = {"New Artist", "New Title", "300", "New Album", "2004", "Jazz", "note"};
     },
     [](const TTagLibView& v) {
         // The tag stays at version 2.3 after the write.
         EXPECT_EQ(v.Version, 3);
         EXPECT_EQ(v.Text("TPE1"), "New Artist");
         EXPECT_EQ(v.Text("TIT2"), "New Title");
         EXPECT_EQ(v.Text("TRCK"), "300");
         EXPECT_EQ(v.Text("TALB"), "New Album");
         // TagLib reads a 2.3 year frame back under TDRC, so this checks the written year.
         EXPECT_EQ(v.Text("TDRC"), "2004");
         EXPECT_EQ(v.Text("TCON"), "Jazz");
         ASSERT_EQ(v.Comments.size(), 2);
         EXPECT_EQ(v.Comments[0].Text, "note");
         EXPECT_EQ(v.V1Artist, "New Artist");
         EXPECT_EQ(v.V1Title, "New Title");
         // The ID3v1 track field is one byte, so track 300 is stored as 300 mod 256, which is 44.
         EXPECT_EQ(v.V1Track, 300 % 256);
         EXPECT_EQ(v.V1Album, "New Album");
         EXPECT_EQ(v.V1Year, "2004");
         // 8 is Jazz in the standard ID3v1 genre list.
         EXPECT_EQ(v.V1Genre, 8);
         EXPECT_EQ(v.V1Comment, "note");
     }},
    {"ExceptionSplitAtItsSlash",
     [] { return Sample(3); },
     {"AC/DC"},
     [](TPropertiesValues& d) { d.Artist = "AC/DC"; },
     [](const TTagLibView& v) {
         // Two values, which TPE1 joins with "/".
         EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"AC/DC"}));
         // ID3v1 has a single artist string, so the slash stays there as typed.
         EXPECT_EQ(v.V1Artist, "AC/DC");
     }},
    {"ExceptionSplitAtItsFirstSlashOnly",
     [] { return Sample(3); },
     {"A/B/C"},
     [](TPropertiesValues& d) { d.Artist = "A/B/C"; },
     [](const TTagLibView& v) { EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"A/BC"})); }},
    {"SlashOutsideTheListDropped",
     [] { return Sample(3); },
     {"AC/DC"},
     [](TPropertiesValues& d) { d.Artist = "Me/You"; },
     [](const TTagLibView& v) {
         // In the 2.3 frame the slash of a name missing from the list is dropped, giving "MeYou",
         // while ID3v1 keeps "Me/You".
         EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"MeYou"}));
         EXPECT_EQ(v.V1Artist, "Me/You");
     }},
    // Version 2.4 separates values by terminators: every name keeps its "/" in one value.
    {"Version24KeepsTheSlashInOneValue",
     [] { return Sample(4); },
     {"A/B/C"},
     [](TPropertiesValues& d) { d.Artist = "A/B/C"; },
     [](const TTagLibView& v) {
         EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"A/B/C"}));
         EXPECT_EQ(v.V1Artist, "A/B/C");
     }},
    {"Version24KeepsASlashOutsideTheList",
     [] { return Sample(4); },
     {},
     [](TPropertiesValues& d) { d.Artist = "Foo/Bar Band"; },
     [](const TTagLibView& v) { EXPECT_EQ(v.Texts.value("TPE1"), QStringList({"Foo/Bar Band"})); }},
    {"EmptyYearKeepsTYER",
     [] { return Sample(3); },
     {},
     [](TPropertiesValues& d) { d.Year.clear(); },
     [](const TTagLibView& v) {
         // The 2.3 year frame keeps "1999", read back through TDRC, while the ID3v1 year becomes
         // empty.
         EXPECT_EQ(v.Text("TDRC"), "1999");
         EXPECT_EQ(v.V1Year, "");
     }},
    {"EmptyYearRemovesTDRC",
     [] { return Sample(4); },
     {},
     [](TPropertiesValues& d) { d.Year.clear(); },
     [](const TTagLibView& v) { EXPECT_EQ(v.Count("TDRC"), 0); }},
    {"LeapDayToAnOrdinaryYear",
     [] {
         return Mp3Fixture(4)
             .Text("TPE1", "Artist")
             .Text("TIT2", "Song")
             .Text("TDRC", "2000-02-29");
     },
     {},
     [](TPropertiesValues& d) { d.Year = "2001"; },
     [](const TTagLibView& v) { EXPECT_EQ(v.Text("TDRC"), "2001-02-28"); }},
    {"NoID3v1TagStaysWithout",
     [] { return Mp3Fixture(3).Text("TPE1", "Artist").Text("TIT2", "Song"); },
     {},
     [](TPropertiesValues& d) { d.Title = "Other"; },
     [](const TTagLibView& v) {
         EXPECT_EQ(v.Text("TIT2"), "Other");
         // A file that had no ID3v1 tag does not get one from the write.
         EXPECT_FALSE(v.HasID3v1);
     }},
};

// The last argument names each test instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, PropertiesConfirm, testing::ValuesIn(ConfirmCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, OpensOnlyOnOneSelectedRowWhoseFileExists) {
    Write("a.mp3", Sample());
    Write("b.mp3", Sample());
    Load();
    Select({"a.mp3", "b.mp3"});
    // Two rows selected: the dialog does not open.
    EXPECT_FALSE(Dialog().Open());
    Select({});
    // No row selected: it does not open either.
    EXPECT_FALSE(Dialog().Open());
    Select({"b.mp3"});
    QFile::remove(PathOf("b.mp3"));
    // The selected row's file was deleted after loading, so the dialog stays shut; the check below
    // shows none of the three refusals shows a message.
    EXPECT_FALSE(Dialog().Open());
    EXPECT_TRUE(ui.Messages.isEmpty());
}

TEST_F(PropertiesTest, FieldsComeFromTheRowCells) {
    // Genres flagged false, here Jazz, are left out of the dialog's list.
    state->Options().Genres = {{"Rock", true}, {"ambient", true}, {"Jazz", false}, {"Blues", true}};
    Write("a.mp3", Sample());
    Load();
    SetCell("a.mp3", mcArtist, "Cell Artist");
    SetCell("a.mp3", mcTrackNumber, "");
    Select({"a.mp3"});
    ASSERT_TRUE(Dialog().Open());
    EXPECT_EQ(Dialog().Values(),
              (TPropertiesValues{"Cell Artist", "Song", "0", "Album", "1999", "Rock", "first"}));
    // The genre list is sorted without regard to case, so "ambient" comes before "Blues".
    EXPECT_EQ(Dialog().GenreItems(), QStringList({"ambient", "Blues", "Rock"}));
    // FileName is the file's full path, not the Name cell.
    EXPECT_EQ(Dialog().FileName(), PathOf("a.mp3"));
}

// Values the dialog refuses: a message, the dialog stays open, nothing is written.
struct RefusedCase {
    // Name, the edit that breaks a value, and the exact error text expected.
    const char* name;
    std::function<void(TPropertiesValues&)> edit;
    const char* message;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class PropertiesRefused : public PropertiesTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(PropertiesRefused, KeepsTheDialogOpenAndTheFile) {
    const QString path = Write("a.mp3", Sample());
    OpenOn("a.mp3");
    // The bytes are taken after the dialog opens, so any write made by Confirm would show.
    const QByteArray before = music.Read("a.mp3");
    const auto cells = List().Row(Row("a.mp3")).Cells;
    GetParam().edit(Dialog().Values());
    EXPECT_EQ(Dialog().Confirm(), TConfirmed::StayOpen);
    // Exactly one message, with the case's text.
    EXPECT_EQ(ui.Texts(Kind::Error), QStringList(GetParam().message));
    EXPECT_EQ(music.Read("a.mp3"), before);
    EXPECT_EQ(List().Row(Row("a.mp3")).Cells, cells);
    // Mended, the same dialog confirms.
    Dialog().Values().Artist = "Artist";
    Dialog().Values().TrackNumber = "7";
    Dialog().Values().Year = "2001";
    EXPECT_EQ(Dialog().Confirm(), TConfirmed::Written);
    EXPECT_EQ(ReadWithTagLib(path).Text("TRCK"), "7");
}

const RefusedCase RefusedCases[] = {
    {"EmptyArtist", [](TPropertiesValues& d) { d.Artist.clear(); },
     "The artist value must be non-empty."},
    {"EmptyTrackNumber", [](TPropertiesValues& d) { d.TrackNumber.clear(); },
     "The track number value must be a number."},
    {"TrackNumberNotANumber", [](TPropertiesValues& d) { d.TrackNumber = "3/12"; },
     "The track number value must be a number."},
    {"YearNotANumber", [](TPropertiesValues& d) { d.Year = "19x9"; },
     "The year value must be empty or a number of at most four digits."},
    {"YearTooLong", [](TPropertiesValues& d) { d.Year = "19999"; },
     "The year value must be empty or a number of at most four digits."},
};

INSTANTIATE_TEST_SUITE_P(Cases, PropertiesRefused, testing::ValuesIn(RefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, UntouchedCoversStayByteForByte) {
    const QByteArray jpeg = Encoded("JPEG");
    Write("jpeg.mp3", Sample().Raw("APIC", PictureContent("image/jpeg", 3, "front", jpeg)));
    Write("gif.mp3", Sample().Raw("APIC", PictureContent("image/gif", 3, "", Gif)));
    // Bytes no decoder can show as a picture; the tag must still keep them as they are.
    Write("damaged.mp3", Sample().Raw("APIC", PictureContent("image/jpeg", 3, "", "\xFF\xD8junk")));
    Load();
    for (const QString name : {"jpeg.mp3", "gif.mp3", "damaged.mp3"}) {
        // Prefixes each failure in the loop with the file's name.
        SCOPED_TRACE(name.toStdString());
        const auto before = Read(name).Pictures;
        Select({name});
        ASSERT_TRUE(Dialog().Open());
        ASSERT_EQ(Dialog().Confirm(), TConfirmed::Written);
        const auto after = Read(name).Pictures;
        ASSERT_EQ(after.size(), 1);
        // Confirming with no cover change keeps the picture's bytes, type and description.
        EXPECT_EQ(after[0].Data, before[0].Data);
        EXPECT_EQ(after[0].MIMEType, before[0].MIMEType);
        EXPECT_EQ(after[0].Description, before[0].Description);
        // The cover cell shows "Yes" followed by the picture's MIME type in brackets.
        EXPECT_EQ(Cell(name, mcCoverArt), "Yes (" + before[0].MIMEType + ")");
    }
    // Compared with the bytes encoded above, not only with a TagLib read taken before the confirm.
    EXPECT_EQ(Read("jpeg.mp3").Pictures[0].Data, jpeg);
    ExpectAudioIntact();
}

TEST_F(PropertiesTest, CoverThatCannotBeShownIsNamedInTheCoverArea) {
    Write("a.mp3", Sample().Picture(3, "image/jpeg", "\xFF\xD8junk"));
    OpenOn("a.mp3");
    // The damaged picture cannot be decoded, so there is no image.
    EXPECT_TRUE(Dialog().CoverImage().isNull());
    EXPECT_EQ(Dialog().CoverNote(),
              "The front cover (image/jpeg, 6 bytes) cannot be shown. It is kept as it is.");
    Dialog().ClearButtonClick();
    // After Clear there is no cover left to describe, so the note is empty.
    EXPECT_EQ(Dialog().CoverNote(), "");
}

TEST_F(PropertiesTest, CoverThatCanBeShownIsDecoded) {
    Write("a.mp3", Sample().Picture(3, "image/png", Encoded("PNG", {64, 48})));
    OpenOn("a.mp3");
    // The decoded image has the encoded 64x48 size.
    EXPECT_EQ(Dialog().CoverImage().size(), QSize(64, 48));
    EXPECT_EQ(Dialog().CoverNote(), "");
}

// A picture chosen with Assign and what the file holds afterwards.
struct AssignCase {
    const char* name;
    const char* fileName;
    // Produces the chosen picture file's bytes.
    std::function<QByteArray()> bytes;
    const char* mime;
    bool asChosen; // the file's own bytes are embedded
    friend void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }
};

class PropertiesAssign : public PropertiesTest, public testing::WithParamInterface<AssignCase> {};

TEST_P(PropertiesAssign, BecomesTheOneFrontCover) {
    const AssignCase& c = GetParam();
    Write("a.mp3", Sample()
                       .Picture(3, "image/jpeg", "OLD1")
                       .Raw("APIC", PictureContent("image/jpeg", 3, "described", "OLD2"))
                       .Picture(4, "image/jpeg", "BACK"));
    // The chosen picture is written into the music folder with the case's file name.
    const QByteArray chosen = c.bytes();
    // Written with music.Write directly, so the picture is not counted among the audio files.
    const QString picture = music.Write(QString::fromLatin1(c.fileName), chosen);
    OpenOn("a.mp3");
    ASSERT_TRUE(Dialog().AssignPicture(picture));
    EXPECT_FALSE(Dialog().CoverImage().isNull());
    ASSERT_EQ(Dialog().Confirm(), TConfirmed::Written);

    const TTagLibView v = Read("a.mp3");
    // The two old front covers make way for one: the new front cover plus the back cover.
    ASSERT_EQ(v.Pictures.size(), 2);
    // Type 3 is the front cover.
    const auto front = std::find_if(v.Pictures.begin(), v.Pictures.end(),
                                    [](const auto& p) { return p.Type == 3; });
    ASSERT_NE(front, v.Pictures.end());
    EXPECT_EQ(front->MIMEType, c.mime);
    // The assigned cover has no description, even though one old front cover had one.
    EXPECT_EQ(front->Description, "");
    if (c.asChosen)
        EXPECT_EQ(front->Data, chosen);
    else
        EXPECT_EQ(QImage::fromData(front->Data, "PNG").size(), QSize(40, 30));
    EXPECT_TRUE(std::any_of(v.Pictures.begin(), v.Pictures.end(),
                            [](const auto& p) { return p.Type == 4 && p.Data == "BACK"; }));
    EXPECT_EQ(Cell("a.mp3", mcCoverArt), QStringLiteral("Yes (%1)").arg(c.mime));
    EXPECT_EQ(List().Row(Row("a.mp3")).Data->MP3TagData.CoverArt,
              QStringLiteral("Yes (%1)").arg(c.mime));
    ExpectAudioIntact();
}

const AssignCase AssignCases[] = {
    {"Png", "cover.png", [] { return Encoded("PNG"); }, "image/png", true},
    {"Jpeg", "cover.jpg", [] { return Encoded("JPEG"); }, "image/jpeg", true},
    // The type follows the bytes, not the name.
    {"PngNamedJpg", "cover.jpg", [] { return Encoded("PNG"); }, "image/png", true},
    {"BitmapBecomesPng", "cover.bmp", [] { return Encoded("BMP"); }, "image/png", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PropertiesAssign, testing::ValuesIn(AssignCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, AssignOfAFileThatHoldsNoPictureKeepsTheCoverArea) {
    Write("a.mp3", Sample().Picture(3, "image/png", Encoded("PNG")));
    const QString bad = music.Write("bad.jpg", "not a picture");
    OpenOn("a.mp3");
    EXPECT_FALSE(Dialog().AssignPicture(bad));
    EXPECT_EQ(ui.Texts(Kind::Error).size(), 1);
    // The one error message names the file that was chosen.
    EXPECT_TRUE(ui.Texts(Kind::Error).value(0).contains(bad));
    EXPECT_FALSE(Dialog().CoverImage().isNull());
    // The cover stays as it was, and the pending change is still Keep.
    EXPECT_EQ(Dialog().CoverEdit().Change, TCoverEdit::TChange::Keep);
}

TEST_F(PropertiesTest, AssignButtonProposesTheFolderPicture) {
    Write("album/a.mp3", Sample());
    const QString cover = music.Write("album/Front.jpg", Encoded("JPEG"));
    Load();
    Select({"a.mp3"});
    ASSERT_TRUE(Dialog().Open());
    // Queues the picture the chooser returns when the button is clicked.
    ui.PickerResults.enqueue({cover});
    Dialog().AssignButtonClick();
    // The chooser starts on the picture found in the file's folder, given by full path.
    EXPECT_EQ(ui.PickerStartFolders, QStringList(music.File("album/Front.jpg")));
    EXPECT_EQ(ui.PickerFilters.value(0),
              QStringList({"JPEG files (*.jpg)", "PNG files (*.png)", "All files (*)"}));
    EXPECT_EQ(Dialog().CoverEdit().Change, TCoverEdit::TChange::Assign);
    EXPECT_EQ(Dialog().CoverEdit().Data, music.Read("album/Front.jpg"));
    // A cancelled chooser changes nothing.
    Dialog().ClearButtonClick();
    Dialog().AssignButtonClick();
    EXPECT_EQ(Dialog().CoverEdit().Change, TCoverEdit::TChange::Clear);
}

// Both front covers go, the plain one and the described PNG, while the back cover stays.
TEST_F(PropertiesTest, ClearRemovesEveryFrontCoverAndKeepsTheOthers) {
    Write("a.mp3", Sample()
                       .Picture(3, "image/jpeg", "ONE")
                       .Raw("APIC", PictureContent("image/png", 3, "two", "TWO"))
                       .Picture(4, "image/jpeg", "BACK"));
    OpenOn("a.mp3");
    Dialog().ClearButtonClick();
    EXPECT_TRUE(Dialog().CoverImage().isNull());
    ASSERT_EQ(Dialog().Confirm(), TConfirmed::Written);
    const TTagLibView v = Read("a.mp3");
    ASSERT_EQ(v.Pictures.size(), 1);
    EXPECT_EQ(v.Pictures[0].Type, 4);
    EXPECT_EQ(v.Pictures[0].Data, "BACK");
    // The cover cell reads "No" once no front cover remains.
    EXPECT_EQ(Cell("a.mp3", mcCoverArt), "No");
    ExpectAudioIntact();
}

TEST_F(PropertiesTest, PreserveFileDateTimeKeepsTheTime) {
    state->Options().PreserveFileDateTime = true;
    const QString path = Write("a.mp3", Sample());
    // One billion seconds and 42 nanoseconds, so both parts of the time can be checked after the
    // write.
    ASSERT_TRUE(SetLastWriteTime(path, {1000000000, 42}));
    OpenOn("a.mp3");
    Dialog().Values().Title = "Changed";
    ASSERT_EQ(Dialog().Confirm(), TConfirmed::Written);
    ASSERT_EQ(ReadWithTagLib(path).Text("TIT2"), "Changed");
    EXPECT_EQ(GetLastWriteTime(path)->tv_sec, 1000000000);
    // The nanoseconds survive as well as the seconds.
    EXPECT_EQ(GetLastWriteTime(path)->tv_nsec, 42);
}

TEST_F(PropertiesTest, FileThatCannotBeWrittenKeepsRecordRowAndFile) {
    const QString path = Write("a.mp3", Sample());
    OpenOn("a.mp3");
    const QByteArray before = music.Read("a.mp3");
    const auto cells = List().Row(Row("a.mp3")).Cells;
    const TMP3TagData record = List().Row(Row("a.mp3")).Data->MP3TagData;
    // A title change and a cleared cover give the confirm something to write.
    Dialog().Values().Title = "Changed";
    Dialog().ClearButtonClick();
    state->SetStatisticsValid(true);
    // Read-only, and locked, since the tests may run as root.
    QFile::setPermissions(path, QFile::ReadOwner);
    // The lock is held on a descriptor of its own, opened read-only.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(Dialog().Confirm(), TConfirmed::Failed);
    ::close(fd);
    // Gives back write permission once the attempt is over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    ASSERT_EQ(ui.Texts(Kind::Error).size(), 1);
    // The message starts with the quoted path and "could not be written:" followed by a carriage
    // return.
    EXPECT_TRUE(ui.Texts(Kind::Error)[0].startsWith("\"" + path + "\" could not be written:\r"));
    EXPECT_EQ(music.Read("a.mp3"), before);
    EXPECT_EQ(List().Row(Row("a.mp3")).Cells, cells);
    EXPECT_EQ(List().Row(Row("a.mp3")).Data->MP3TagData, record);
    // The failed write keeps the statistics valid, unlike a successful one.
    EXPECT_TRUE(state->StatisticsValid());
    // The log records that the file was not changed, with its path.
    EXPECT_TRUE(LogText().contains("File not changed // File=" + path + " // "));
}

TEST_F(PropertiesTest, FileGoneWhileTheDialogWasOpenIsReported) {
    Write("a.mp3", Sample());
    OpenOn("a.mp3");
    QFile::remove(PathOf("a.mp3"));
    // The file was removed after the dialog opened, so confirming fails with one error.
    EXPECT_EQ(Dialog().Confirm(), TConfirmed::Failed);
    EXPECT_EQ(ui.Texts(Kind::Error).size(), 1);
    // Confirm does not create the file again.
    EXPECT_FALSE(QFile::exists(PathOf("a.mp3")));
}

TEST_F(PropertiesTest, UnreadableTagsOpenNoDialog) {
    // A tag whose declared size runs past the end of the file.
    WriteBytes("a.mp3", QByteArray("ID3\x03\x00\x00\x00\x00\x7F\x7F", 10) + "TIT2");
    Load();
    // The file still appears as a row although its tag cannot be read.
    ASSERT_EQ(List().Count(), 1);
    Select({"a.mp3"});
    const QByteArray before = music.Read("a.mp3");
    // The dialog does not open; the file is reported with one error and left untouched.
    EXPECT_FALSE(Dialog().Open());
    EXPECT_EQ(ui.Texts(Kind::Error).size(), 1);
    EXPECT_EQ(music.Read("a.mp3"), before);
}

} // namespace
