// The context menu's edits through the main window on real files, read back with TagLib.
#include "MainWindowFixture.h"

#include "fixing/BulkTagEdits.h"
#include "fixing/FileTimes.h"
#include "fixing/FileWriter.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Kind = ScriptedUiPort::Kind;

// Bytes of the front cover, picture type 3, that each Sample file starts with; the cover edits are
// judged by what replaces or removes it.
const QByteArray FrontPicture = "FRONT";

// Builds a version 2.3 file with one of each frame the edits touch, a front cover and an ID3v1 tag
// whose title mirrors the ID3v2 one, so each edit can be checked in both tags. The default title
// ends in "[Live]" for the bracket and suffix cases, and toLatin1 fits it to the ID3v1 title
// field.
Mp3Fixture Sample(const QString& title = QStringLiteral("Song [Live]")) {
    return Mp3Fixture(3)
        .Text("TPE1", "Artist")
        .Text("TIT2", title)
        .Text("TALB", "Album")
        .Text("TRCK", "5")
        .Text("TYER", "1999")
        .Text("TCON", "Rock")
        .Comment("comment")
        .Picture(3, "image/png", FrontPicture)
        .ID3v1({title.toLatin1(), "Artist", "Album", "1999", "v1 comment", 5, 17});
}

// Refresh marks the title and track edits, which recompute the computed name; for Nothing the test
// demands that the name, the mismatch cell and the mismatch count stay as they were.
enum class After { Nothing, Refresh };

// One edit over one selected row: the cell it changes, the value the cell and the record take,
// and what TagLib must read in the file afterwards.
struct EditCase {
    // Suffix of the gtest test name and the text PrintTo shows.
    const char* name;
    // Context menu command run on the state with a.mp3 as the only selected row.
    std::function<void(TMainWindowState&)> run;
    // List column the edit changes; the test body also uses it to pick the record field it
    // compares.
    int column;
    // Text expected both in that cell and in the matching record field, as UTF-8.
    const char* cell;
    // Expectations on the edited file as TagLib reads it back.
    std::function<void(const TTagLibView&)> check;
    After after;
    // Lets gtest print a failing case by its name rather than by its raw bytes.
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class BulkEdit : public MainWindowFixture, public testing::WithParamInterface<EditCase> {};

TEST_P(BulkEdit, ChangesFileCellAndRecord) {
    const EditCase& c = GetParam();
    // Suffixes are (text, checked) pairs: "[Live]" lets ClearTitleSuffix cut the sample title, and
    // "(Remix)" is the suffix the AddSuffix case appends.
    state->Options().Suffixes = {{"[Live]", true}, {"(Remix)", true}};
    // b.mp3 is never selected, so its bytes show whether an edit stays inside the selection;
    // Cover.jpg is the folder picture the EmbedCoverArt case takes.
    Write("album/a.mp3", Sample());
    Write("album/b.mp3", Sample("Untouched"));
    music.Write("album/Cover.jpg", "JPEGDATA");
    Load("album");
    // Read before any edit so that the comparison after the edit catches any write to the
    // unselected file.
    const QByteArray untouched = music.Read("album/b.mp3");
    Select({"a.mp3"});
    const int row = Row("a.mp3");
    // The record pointer is held across the edit: the record the row pointed to before must itself
    // carry the new value.
    const TMP3FileData* record = List().Row(row).Data;
    const auto before = List().Row(row).Cells;
    // Count of mismatching rows before the edit, compared below for the edits that must not touch
    // it.
    const int mismatches = state->MismatchCount();
    // Marked valid first so the check at the end shows that the edit itself invalidates the
    // statistics.
    state->SetStatisticsValid(true);

    c.run(*state);

    // The activity log is printed when the test fails, to show why a warning came up.
    EXPECT_TRUE(ui.Texts(Kind::Warning).isEmpty()) << LogText().toStdString();
    EXPECT_EQ(List().Cell(row, c.column), QString::fromUtf8(c.cell));
    const TMP3TagData& values = record->MP3TagData;
    // Picks the record field that belongs to the edited column; a column missing from this chain
    // yields "?", which cannot match an expected cell.
    const QString recorded = c.column == mcTitle         ? values.Title
                             : c.column == mcGenre       ? values.Genre
                             : c.column == mcComments    ? values.Comment
                             : c.column == mcCoverArt    ? values.CoverArt
                             : c.column == mcTrackNumber ? values.TrackNumber
                                                         : QStringLiteral("?");
    EXPECT_EQ(recorded, QString::fromUtf8(c.cell));
    // Reads the file at its old path, since no edit renames it.
    c.check(ReadWithTagLib(music.File("album/a.mp3")));
    // The unselected file keeps every byte.
    EXPECT_EQ(music.Read("album/b.mp3"), untouched);
    // No edit renames; only the refresh after title and track edits computes the name afresh.
    EXPECT_TRUE(QFile::exists(music.File("album/a.mp3")));
    if (c.after == After::Refresh) {
        // The title and the track number enter the name: the refresh shows the new one.
        EXPECT_NE(List().Cell(row, mcComputedName), before[mcComputedName]);
    } else {
        EXPECT_EQ(List().Cell(row, mcComputedName), before[mcComputedName]);
        EXPECT_EQ(List().Cell(row, mcMismatch), before[mcMismatch]);
        EXPECT_EQ(state->MismatchCount(), mismatches);
    }
    // Every edit changed the row: the kept statistics go with the list as it was.
    EXPECT_FALSE(state->StatisticsValid());
    ExpectAudioIntact();
}

// Each row gives the name, the command, the column, the expected cell text, the file checks and
// whether a refresh follows.
const EditCase EditCases[] = {
    {"ReplaceBrackets", [](TMainWindowState& s) { s.ReplaceByInTitle1Click(); }, mcTitle,
     "Song (Live)",
     [](const TTagLibView& v) {
         // Replacing brackets turns "[Live]" into "(Live)" in both the ID3v2 frame and the ID3v1
         // title.
         EXPECT_EQ(v.Text("TIT2"), "Song (Live)");
         EXPECT_EQ(v.V1Title, "Song (Live)");
     },
     After::Refresh},
    {"AddSuffix", [](TMainWindowState& s) { s.AddSuffixToTitlePopupMenuClick("(Remix)"); }, mcTitle,
     "Song [Live] (Remix)",
     [](const TTagLibView& v) {
         // The suffix follows a space and the "[Live]" already in the title stays.
         EXPECT_EQ(v.Text("TIT2"), "Song [Live] (Remix)");
         EXPECT_EQ(v.V1Title, "Song [Live] (Remix)");
     },
     After::Refresh},
    {"LowercaseTitle", [](TMainWindowState& s) { s.LowercaseTitle1Click(); }, mcTitle,
     "song [live]",
     [](const TTagLibView& v) {
         // Lowercasing covers the whole title, bracketed part included, in both tags.
         EXPECT_EQ(v.Text("TIT2"), "song [live]");
         EXPECT_EQ(v.V1Title, "song [live]");
     },
     After::Refresh},
    {"ClearTitleSuffix", [](TMainWindowState& s) { s.TitleSuffix1Click(); }, mcTitle, "Song",
     [](const TTagLibView& v) {
         // " [Live]" is cut because "[Live]" is a checked suffix in the test body; the space
         // before it goes too.
         EXPECT_EQ(v.Text("TIT2"), "Song");
         EXPECT_EQ(v.V1Title, "Song");
     },
     After::Refresh},
    {"SetGenre", [](TMainWindowState& s) { s.SetGenreToPopupMenuClick("Jazz"); }, mcGenre, "Jazz",
     [](const TTagLibView& v) {
         EXPECT_EQ(v.Text("TCON"), "Jazz");
         // 8 is Jazz in the standard ID3v1 genre list.
         EXPECT_EQ(v.V1Genre, 8);
     },
     After::Nothing},
    {"SetGenreUnknownToID3v1", [](TMainWindowState& s) { s.SetGenreToPopupMenuClick("Chillwave"); },
     mcGenre, "Chillwave",
     [](const TTagLibView& v) {
         EXPECT_EQ(v.Text("TCON"), "Chillwave");
         // A genre outside the ID3v1 list stores 255, the ID3v1 "no genre" value, while the ID3v2
         // frame keeps the text.
         EXPECT_EQ(v.V1Genre, 255);
     },
     After::Nothing},
    {"ClearGenre", [](TMainWindowState& s) { s.Genre1Click(); }, mcGenre, "",
     [](const TTagLibView& v) {
         EXPECT_EQ(v.Text("TCON"), "");
         // Clearing the genre empties TCON and writes the same 255 to ID3v1.
         EXPECT_EQ(v.V1Genre, 255);
     },
     After::Nothing},
    {"ClearComments", [](TMainWindowState& s) { s.Comments1Click(); }, mcComments, "",
     [](const TTagLibView& v) {
         EXPECT_TRUE(v.Comments.isEmpty());
         // The comment is cleared in both tags: no COMM frame is left and the ID3v1 comment is
         // empty.
         EXPECT_EQ(v.V1Comment, "");
     },
     After::Nothing},
    {"ClearCoverArt", [](TMainWindowState& s) { s.CoverArt1Click(); }, mcCoverArt, "No",
     [](const TTagLibView& v) {
         EXPECT_TRUE(v.Pictures.isEmpty());
         // Removing the cover leaves the other fields alone; the fixture's ID3v1 comment is still
         // there.
         EXPECT_EQ(v.V1Comment, "v1 comment");
     },
     After::Nothing},
    {"ClearTrackNumber", [](TMainWindowState& s) { s.TrackNumber1Click(); }, mcTrackNumber, "",
     [](const TTagLibView& v) {
         // An empty track cell is written as "0" in TRCK and 0 in ID3v1, even though the cell and
         // the record show "".
         EXPECT_EQ(v.Text("TRCK"), "0");
         EXPECT_EQ(v.V1Track, 0);
     },
     After::Refresh},
    {"EmbedCoverArt", [](TMainWindowState& s) { s.EmbedCoverArt1Click(); }, mcCoverArt,
     "Yes (image/jpeg)",
     [](const TTagLibView& v) {
         // The folder's Cover.jpg takes the place of the fixture's PNG front cover, so exactly one
         // picture remains, with the jpeg type.
         ASSERT_EQ(v.Pictures.size(), 1);
         EXPECT_EQ(v.Pictures[0].Data, "JPEGDATA");
         EXPECT_EQ(v.Pictures[0].MIMEType, "image/jpeg");
     },
     After::Nothing},
};

// The test names come from the case names, so a failure names its edit.
INSTANTIATE_TEST_SUITE_P(Edits, BulkEdit, testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BulkEditTest : public MainWindowFixture {};

// Lowercasing has to reach capitals outside ASCII, such as É and Ú.
TEST_F(BulkEditTest, LowercaseKnowsItsAccentedCapitals) {
    Write("a.mp3", Sample(QString::fromUtf8("ÉCOLE")));
    Write("b.mp3", Sample(QString::fromUtf8("ÚLTIMO")));
    Load();
    SelectAll();
    state->LowercaseTitle1Click();
    QStringList titles;
    // Every row is checked through its own file name, so the test does not depend on the order
    // Load gives the rows.
    for (int row = 0; row < List().Count(); ++row) {
        const TTagLibView v = ReadWithTagLib(PathOf(List().Cell(row, mcName)));
        EXPECT_EQ(v.Text("TIT2"), List().Cell(row, mcTitle));
        EXPECT_EQ(v.V1Title, List().Cell(row, mcTitle));
        titles.append(List().Cell(row, mcTitle));
    }
    // Sorting makes the comparison independent of row order; QStringList::sort compares UTF-16
    // code units, so "Ú" (U+00DA) comes before "é" (U+00E9).
    titles.sort();
    EXPECT_EQ(titles, QStringList({QString::fromUtf8("Último"), QString::fromUtf8("école")}));
}

// Calls TitleWithoutSuffixes directly on a bare row, without files on disk.
TEST_F(BulkEditTest, TitleSuffixesAreCutInTheirListOrder) {
    // The cases expect a checked suffix to count only when a space comes before it and its case
    // matches, and the title to be cut from its first such occurrence on: "A (Live) B (Live)"
    // gives "A", while "Song (live)" and "Song(Live)" stay whole.
    const struct {
        const char* title;
        QStringList checked;
        const char* expected;
    } cases[] = {
        {"Song (Remix) (Live)", {"(Live)", "(Remix)"}, "Song"},
        {"Song (Live) (Remix)", {"(Live)", "(Remix)"}, "Song"},
        {"Song (Remix) (Live)", {"(Remix)"}, "Song"},
        {"Song (live)", {"(Live)"}, "Song (live)"},
        {"Song(Live)", {"(Live)"}, "Song(Live)"},
        {"A (Live) B (Live)", {"(Live)"}, "A"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that only that case's checked suffixes, and the unchecked one
        // added next, are in the list.
        state->Options().Suffixes.clear();
        for (const QString& s : c.checked)
            state->Options().Suffixes.append({s, true});
        state->Options().Suffixes.append({"(Remix) (Live)x", false}); // unchecked: ignored
        TFixRow row;
        row.Title = c.title;
        TDiskWriter writer;
        // TitleWithoutSuffixes takes a whole TFixContext, assembled from the state's tags,
        // reference data, log and options, plus a disk writer.
        TFixContext context{state->ID3v2Tag1(), state->ID3v1Tag1(), state->ReferenceData(),
                            state->Log(),       state->Options(),   writer};
        EXPECT_EQ(TitleWithoutSuffixes(row.Title, context), c.expected) << c.title;
    }
}

TEST_F(BulkEditTest, SuffixOnAnEmptyTitleFollowsASpace) {
    // The fixture has an artist only: no title frame and no ID3v1 tag.
    Write("a.mp3", Mp3Fixture(3).Text("TPE1", "A"));
    Load();
    // Blanks the title in the list only, giving the command an empty title to extend.
    SetCell("a.mp3", mcTitle, "");
    Select({"a.mp3"});
    state->AddSuffixToTitlePopupMenuClick("Live");
    // The suffix keeps its separating space even with nothing before it, so the title becomes "
    // Live".
    EXPECT_EQ(Cell("a.mp3", mcTitle), " Live");
    EXPECT_EQ(ReadWithTagLib(PathOf("a.mp3")).Text("TIT2"), " Live");
    // The command creates no ID3v1 tag in a file that had none.
    EXPECT_FALSE(ReadWithTagLib(PathOf("a.mp3")).HasID3v1);
}

TEST_F(BulkEditTest, TitleWithoutSuffixLeavesTheFileAndItsTimeAlone) {
    state->Options().Suffixes = {{"(Live)", true}};
    const QString path = Write("a.mp3", Sample("Plain"));
    // PreserveFileDateTime is off here, so a time still at 1000000000 seconds shows that the file
    // was not written at all.
    ASSERT_TRUE(SetLastWriteTime(path, {1000000000, 0}));
    const QByteArray before = music.Read("a.mp3");
    Load();
    SelectAll();
    state->TitleSuffix1Click();
    // "Plain" has no checked suffix, so nothing is cut and every byte stays.
    EXPECT_EQ(music.Read("a.mp3"), before);
    EXPECT_EQ(GetLastWriteTime(path)->tv_sec, 1000000000);
}

TEST_F(BulkEditTest, ClearGenreChangesOnlyTheFirstValue) {
    // A version 2.4 TCON frame with two values, "Rock" and "Pop".
    Write("a.mp3", Mp3Fixture(4).Text("TIT2", "T").Text("TCON", {"Rock", "Pop"}));
    Load();
    SelectAll();
    state->Genre1Click();
    // TagLib leaves empty values out; our own reader shows the list as written.
    EXPECT_EQ(ReadWithTagLib(PathOf("a.mp3")).Texts.value("TCON"), QStringList({"Pop"}));
    // The program's own TID3v2Tag reader shows the empty first value that TagLib drops.
    TID3v2Tag tag;
    tag.SetFileName(PathOf("a.mp3"));
    tag.Open();
    EXPECT_EQ(tag.Texts().ContentType(), QStringList({"", "Pop"}));
}

TEST_F(BulkEditTest, ClearCoverArtRemovesEveryFrontCover) {
    // Picture types 3 and 4 are the ID3v2 front and back covers; two front covers and one back
    // cover are written.
    Write("a.mp3", Mp3Fixture(3)
                       .Text("TIT2", "T")
                       .Picture(3, "image/png", "ONE")
                       .Picture(4, "image/png", "BACK")
                       .Picture(3, "image/jpeg", "TWO"));
    Load();
    SelectAll();
    state->CoverArt1Click();
    const TTagLibView v = ReadWithTagLib(PathOf("a.mp3"));
    // Both front covers are gone and only the back cover, type 4, remains.
    ASSERT_EQ(v.Pictures.size(), 1);
    EXPECT_EQ(v.Pictures[0].Type, 4);
    EXPECT_EQ(Cell("a.mp3", mcCoverArt), "No");
    ExpectAudioIntact();
}

TEST_F(BulkEditTest, EmbedWithoutPictureOnlyDropsEmptyFrames) {
    // The TALB frame has an empty value, and the tag has padding after its frames.
    Write("a.mp3", Mp3Fixture(3).Text("TIT2", "T").Text("TALB", "").Padding(100));
    Load();
    SelectAll();
    // The cover cell is taken before the command: with no picture in the folder it must come out
    // unchanged.
    const QString cell = Cell("a.mp3", mcCoverArt);
    state->EmbedCoverArt1Click();
    const TTagLibView v = ReadWithTagLib(PathOf("a.mp3"));
    // The empty TALB frame is gone although no picture was embedded; TIT2 keeps its value.
    EXPECT_EQ(v.Count("TALB"), 0);
    EXPECT_EQ(v.Text("TIT2"), "T");
    EXPECT_EQ(Cell("a.mp3", mcCoverArt), cell);
    ExpectAudioIntact();
}

// a.mp3 lies in the library home itself, and the Embed command takes Folder.jpg from there, unlike
// the Fix command in PictureInTheLibraryHomeFolderIsNotEmbedded.
TEST_F(BulkEditTest, EmbedAlsoTakesThePictureOfTheLibraryHome) {
    state->Options().MusicLibraryHomePath = music.Path();
    Write("a.mp3", Sample());
    music.Write("Folder.jpg", "HOME");
    Load();
    SelectAll();
    state->EmbedCoverArt1Click();
    const TTagLibView v = ReadWithTagLib(PathOf("a.mp3"));
    // The home picture takes the place of the sample's PNG front cover: one picture remains.
    ASSERT_EQ(v.Pictures.size(), 1);
    EXPECT_EQ(v.Pictures[0].Data, "HOME");
}

// A file removed by another program between the browse and the edit counts with the files that
// cannot be written.
TEST_F(BulkEditTest, FilesThatCannotBeWrittenOrAreGoneKeepTheirRowsAndAreCounted) {
    Write("a.mp3", Sample("One"));
    const QString locked = Write("b.mp3", Sample("Two"));
    Write("c.mp3", Sample("Three"));
    Write("gone.mp3", Sample("Four"));
    Load();
    SelectAll();
    // Removed after Load, so the row is still listed when the command runs.
    QFile::remove(PathOf("gone.mp3"));
    // Cells and bytes are taken before the command, to show that the failed files and their rows
    // are left as they were.
    const auto lockedCells = List().Row(Row("b.mp3")).Cells;
    const auto goneCells = List().Row(Row("gone.mp3")).Cells;
    const QByteArray lockedBytes = music.Read("b.mp3");
    {
        // An exclusive flock on b.mp3, held only while the command runs, makes its write fail
        // while a.mp3 and c.mp3 go through; O_CLOEXEC keeps the descriptor out of child processes.
        const int fd = ::open(QFile::encodeName(locked).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        state->Comments1Click();
        ::close(fd);
    }
    EXPECT_EQ(List().Row(Row("b.mp3")).Cells, lockedCells);
    // The record keeps the comment the file still holds.
    EXPECT_EQ(List().Row(Row("b.mp3")).Data->MP3TagData.Comment, "comment");
    EXPECT_EQ(music.Read("b.mp3"), lockedBytes);
    EXPECT_EQ(List().Row(Row("gone.mp3")).Cells, goneCells);
    EXPECT_EQ(Cell("a.mp3", mcComments), "");
    EXPECT_EQ(Cell("c.mp3", mcComments), "");
    EXPECT_TRUE(ReadWithTagLib(PathOf("c.mp3")).Comments.isEmpty());
    EXPECT_FALSE(QFile::exists(PathOf("gone.mp3")));
    // Two failures: the locked file and the removed one.
    EXPECT_EQ(state->FailedFileCount(), 2);
    EXPECT_TRUE(LogText().contains("File not changed // File=" + locked + " // "));
    EXPECT_TRUE(LogText().contains("File not changed // File=" + PathOf("gone.mp3") + " // "));
    // One warning, with its lines split by "\r", gives the count and the log file name.
    EXPECT_EQ(ui.Texts(Kind::Warning),
              QStringList("2 file(s) could not be changed.\rThe activity log names each file "
                          "and the error:\r" +
                          state->Log().FileName()));
}

TEST_F(BulkEditTest, PreserveFileDateTimePutsTheTimeBack) {
    state->Options().PreserveFileDateTime = true;
    const QString path = Write("a.mp3", Sample());
    // 42 nanoseconds are set so that the check can see the sub-second part come back too.
    ASSERT_TRUE(SetLastWriteTime(path, {1000000000, 42}));
    Load();
    SelectAll();
    state->SetGenreToPopupMenuClick("Jazz");
    ASSERT_EQ(ReadWithTagLib(path).Text("TCON"), "Jazz");
    // PreserveFileDateTime restores the time after the write, to the nanosecond.
    EXPECT_EQ(GetLastWriteTime(path)->tv_sec, 1000000000);
    EXPECT_EQ(GetLastWriteTime(path)->tv_nsec, 42);
}

TEST_F(BulkEditTest, ContextMenuFollowsTheSelection) {
    Write("a.mp3", Sample("One"));
    Write("b.mp3", Sample("Two"));
    Load();
    // "&Remix" is offered as written, with its ampersand; "(Demo)" and "Rock" are unchecked.
    state->Options().Suffixes = {{"(Live)", true}, {"(Demo)", false}, {"&Remix", true}};
    state->Options().Genres = {{"Rock", false}, {"Jazz", true}};

    List().ClearSelection();
    TContextMenuState none = state->PopupMenu1Popup();
    // Even with no selection, the submenus list only the checked entries, in list order.
    EXPECT_EQ(none.AddSuffixToTitleItems, QStringList({"(Live)", "&Remix"}));
    EXPECT_EQ(none.SetGenreToItems, QStringList({"Jazz"}));
    none.AddSuffixToTitleItems.clear();
    none.SetGenreToItems.clear();
    // With the item lists cleared, the menu state equals a default-constructed TContextMenuState.
    EXPECT_EQ(none, TContextMenuState());

    Select({"a.mp3"});
    const TContextMenuState one = state->PopupMenu1Popup();
    // Mp3tag also needs the program and wine: its rule is tested with the tool commands.
    EXPECT_TRUE(one.Properties && one.Explore && one.Fix && one.Refresh && one.Clear &&
                one.AddSuffixToTitle && one.LowercaseTitle && one.ReplaceByInTitle &&
                one.SetGenreTo && one.EmbedCoverArt);

    SelectAll();
    const TContextMenuState two = state->PopupMenu1Popup();
    // Properties, Explore and Mp3tag are offered for a single row only.
    EXPECT_FALSE(two.Properties || two.Explore || two.Mp3tag);
    EXPECT_TRUE(two.Fix && two.Refresh && two.Clear && two.AddSuffixToTitle && two.LowercaseTitle &&
                two.ReplaceByInTitle && two.SetGenreTo && two.EmbedCoverArt);

    // Fix follows the mismatches, or the option that forces it.
    state->FixToolButtonClick();
    // The Fix run leaves no mismatch, which takes Fix out of the menu.
    ASSERT_EQ(state->MismatchCount(), 0);
    SelectAll();
    EXPECT_FALSE(state->PopupMenu1Popup().Fix);
    state->Options().ForceFixStateToEnabled = true;
    // ForceFixStateToEnabled offers Fix even with no mismatches.
    EXPECT_TRUE(state->PopupMenu1Popup().Fix);
}

} // namespace
