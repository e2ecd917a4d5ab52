/*
 * Checks the commands that fill the main list: Open, Browse, playlists, shortcuts, drops, the
 * command line and the two history menus. Each test writes MP3 files into the fixture's music
 * folder, queues dialog results on the recording port, and runs a State command. It then compares
 * the row paths, the selection, the histories, the status text and the messages shown. Records
 * live in the catalogue, which an Open keeps while it empties the list, so reuse is checked by
 * comparing a row's record pointer. The last test runs two states on the same home folder, so what
 * Shutdown writes is what the next Startup reads.
 */
#include "MainWindowFixture.h"
#include "refdata/DataFileNames.h"
#include "settings/StoreNames.h"
#include "testsupport/ShellLinkBytes.h"

#include <QDir>

namespace {

using Kind = ScriptedUiPort::Kind;

// Each queued path answers one dialog. A test that queues nothing sees the command change nothing,
// as in CancelledOpenChangesNothing.
class OpenCommands : public MainWindowFixture {
protected:
    // A file the Open dialog returns.
    void Choose(const QString& path) { Ui.PickerResults.enqueue({path}); }
};

TEST_F(OpenCommands, OpeningTheSameFileTwiceGivesOneRow) {
    const QString song = Song("01 - Song.mp3");
    // The file is named as the Folded naming computes it from its tags, so the status counts no
    // mismatch.
    State.Options().MP3NameComputing = nmFolded;
    Choose(song);
    State.OpenCommand();
    ASSERT_EQ(State.MainList().Count(), 1);
    TMP3FileData* record = State.MainList().Row(0).Data;
    Choose(song);
    // The second Open must find the existing record, not add another: the catalogue stays at one
    // and the row points at the same record.
    State.OpenCommand();
    EXPECT_EQ(State.MainList().Count(), 1);
    EXPECT_EQ(State.Catalogue().size(), 1u);
    EXPECT_EQ(State.MainList().Row(0).Data, record);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(State.OpenFileName(), song);
    EXPECT_EQ(State.OpenHistory(), QStringList{song});
    EXPECT_EQ(State.StatusText(), "1 file(s) - 0 mismatch(es)");
    EXPECT_EQ(Ui.PickerCaptions, QStringList({"Open", "Open"}));
}

// The browse loads two records and Open reuses the one for b.mp3 at index 1. The count is 1
// because "b.mp3" differs from the tags' name "01 - Song.mp3". Opening also marks the statistics
// as out of date.
TEST_F(OpenCommands, OpenKeepsTheCatalogueAndEmptiesTheList) {
    Song("a.mp3");
    Song("b.mp3");
    State.BrowseMP3Folder(Music.Path());
    State.SetStatisticsValid(true);
    Choose(Music.File("b.mp3"));
    State.OpenCommand();
    // The record of the browse is reused.
    EXPECT_EQ(RowPaths(), QStringList{"b.mp3"});
    EXPECT_EQ(State.Catalogue().size(), 2u);
    EXPECT_EQ(State.MainList().Row(0).Data, State.Catalogue()[1].get());
    EXPECT_FALSE(State.StatisticsValid());
    EXPECT_EQ(State.MismatchCount(), 1);
}

// A file that is not an MP3 empties the list and stays out of the history. Its name is still
// remembered for the dialog.
TEST_F(OpenCommands, OtherExtensionsEmptyTheListAndLoadNothing) {
    Song("a.mp3");
    State.BrowseMP3Folder(Music.Path());
    Choose(Music.Write("notes.txt", "x"));
    State.OpenCommand();
    EXPECT_EQ(State.MainList().Count(), 0);
    EXPECT_EQ(State.StatusText(), "0 file(s) - 0 mismatch(es)");
    EXPECT_TRUE(State.OpenHistory().isEmpty());
    EXPECT_EQ(State.OpenFileName(), Music.File("notes.txt"));
}

TEST_F(OpenCommands, CancelledOpenChangesNothing) {
    Song("a.mp3");
    State.BrowseMP3Folder(Music.Path());
    // No dialog result is queued, so Open and then Browse act as cancelled. The rows and both
    // remembered names stay as they were.
    State.OpenCommand();
    EXPECT_EQ(State.MainList().Count(), 1);
    EXPECT_EQ(State.OpenFileName(), "");
    State.BrowseCommand();
    EXPECT_EQ(State.MainList().Count(), 1);
    EXPECT_EQ(State.PickerFolder(), "");
}

TEST_F(OpenCommands, BrowseCommandRemembersTheFolder) {
    Song("a.mp3");
    Ui.PickerResults.enqueue({Music.Path()});
    State.BrowseCommand();
    EXPECT_EQ(State.PickerFolder(), Music.Path());
    EXPECT_EQ(State.MainList().Count(), 1);
}

// The playlist mixes a relative entry, an absolute one, a URL, a backslash path, a missing file, a
// blank line and a last line ending in LF alone. Only the four readable entries become rows, and
// each one, repeats included, gets its own record.
TEST_F(OpenCommands, PlaylistEntriesInfoLinesAndRepeats) {
    const QString a = Music.Write("a.mp3", Mp3Fixture().Text("TIT2", "Tag Title").Bytes());
    // "01.mp3" gives no title from its name, so the playlist's title fills the cell.
    const QString b = Music.Write("Sub/01.mp3", Mp3Fixture().Text("TPE1", "Tag Artist").Bytes());
    const QString playlist = Music.Write("Lists/p.m3u", "#EXTM3U\r\n"
                                                        "#EXTINF:100,List Artist - List Title\r\n"
                                                        "../a.mp3\r\n" +
                                                            b.toUtf8() +
                                                            "\r\n"
                                                            "http://example.com/a.mp3\r\n"
                                                            "#EXTINF:5,Only Artist\r\n"
                                                            "..\\Sub\\01.mp3\r\n"
                                                            "missing.mp3\r\n"
                                                            "\r\n"
                                                            "../a.mp3\n");
    Choose(playlist);
    State.OpenCommand();
    EXPECT_EQ(RowPaths(), QStringList({"a.mp3", "Sub/01.mp3", "Sub/01.mp3", "a.mp3"}));
    EXPECT_EQ(State.Catalogue().size(), 4u);
    const TMainList& list = State.MainList();
    const QStringList artists = {list.Cell(0, mcArtist), list.Cell(1, mcArtist),
                                 list.Cell(2, mcArtist), list.Cell(3, mcArtist)};
    const QStringList titles = {list.Cell(0, mcTitle), list.Cell(1, mcTitle), list.Cell(2, mcTitle),
                                list.Cell(3, mcTitle)};
    // Per these expectations, an info line keeps applying to later entries until the next one, and
    // it fills only the cells the tags leave empty. Row 1 takes "List Title" from the first info
    // line. "Only Artist" has no title part, so row 2's title stays empty, and row 3 gets "Only
    // Artist" as its artist.
    EXPECT_EQ(artists, QStringList({"List Artist", "Tag Artist", "Tag Artist", "Only Artist"}));
    EXPECT_EQ(titles, QStringList({"Tag Title", "List Title", "", "Tag Title"}));
    // Only the cells change: the records keep what the files hold.
    EXPECT_EQ(list.Row(0).Data->MP3TagData.Artist, "");
    EXPECT_EQ(list.Row(1).Data->MP3TagData.Title, "");
    EXPECT_NE(list.Row(0).Data, list.Row(3).Data);
    // Opening a playlist selects nothing.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(State.OpenHistory(), QStringList{playlist});
    EXPECT_EQ(Ui.Cursors.last(), UiPort::Cursor::Normal);
    // A background cursor is shown while the playlist loads, and the normal cursor comes back when
    // it ends.
    EXPECT_TRUE(Ui.Cursors.contains(UiPort::Cursor::Background));
}

TEST_F(OpenCommands, UnreadablePlaylistLoadsNothingSilently) {
    QDir().mkpath(Music.File("folder.m3u"));
    // A missing path, a folder with the playlist extension and binary content each load no rows
    // and show no message.
    for (const QString& playlist : {Music.File("missing.m3u"), Music.File("folder.m3u"),
                                    Music.Write("binary.m3u", QByteArray("\0\xFF\xFE\x01", 4))}) {
        State.OpenM3UFile(playlist);
        EXPECT_EQ(State.MainList().Count(), 0);
    }
    EXPECT_TRUE(Ui.Messages.isEmpty());
}

TEST_F(OpenCommands, HistoryKeepsTheNewestAndMovesKnownEntriesUp) {
    // With room for five entries, six browses keep the five newest, newest first.
    State.Options().RecentlyUsedFileList = 5;
    QStringList folders;
    for (int i = 0; i < 6; ++i) {
        folders.append(Music.File(QStringLiteral("F%1").arg(i)));
        QDir().mkpath(folders.last());
        State.BrowseMP3Folder(folders.last());
    }
    EXPECT_EQ(State.BrowseHistory(),
              QStringList({folders[5], folders[4], folders[3], folders[2], folders[1]}));
    // A known path, in other letters, moves up with its first spelling; nothing is removed.
    State.BrowseMP3Folder(folders[2].toUpper());
    EXPECT_EQ(State.BrowseHistory(),
              QStringList({folders[2], folders[5], folders[4], folders[3], folders[1]}));
    // An empty path is never added.
    State.OpenMP3File(QString());
    EXPECT_TRUE(State.OpenHistory().isEmpty());
}

// With room for none, an empty history stays empty.
TEST_F(OpenCommands, HistoryWithoutRoom) {
    State.Options().RecentlyUsedFileList = 0;
    State.BrowseMP3Folder(Music.Path());
    EXPECT_TRUE(State.BrowseHistory().isEmpty());
    // With one entry stored already, only one entry goes: the list keeps the newest.
    TempDir home;
    {
        // The writer goes out of scope before the second state is built on the same home folder,
        // and that state reads the stored menu at Startup.
        TMainWindowState writer(Ui, Paths(home));
        writer.Store().SetMenu(StoreNames::BrowseHistory, {"/old"});
    }
    RecordingUiPort ui;
    TMainWindowState state(ui, Paths(home));
    // The data-files path is pointed inside the temporary home before Startup.
    state.Store().SetValue(StoreNames::DefFilesPath, home.File("data"));
    state.Startup();
    ASSERT_EQ(state.BrowseHistory(), QStringList{"/old"});
    state.Options().RecentlyUsedFileList = 0;
    // With room for none, the one stored entry is replaced by the new folder, so the list still
    // holds one entry.
    state.BrowseMP3Folder(Music.Path());
    EXPECT_EQ(state.BrowseHistory(), QStringList{Music.Path()});
}

TEST_F(OpenCommands, HistoryEntryWhoseTargetIsGone) {
    const QString song = Song("a.mp3");
    const QString gone = Music.File("Gone");
    QDir().mkpath(gone);
    State.BrowseMP3Folder(gone);
    State.BrowseMP3Folder(Music.Path());
    const QString goneSong = Song("Gone/b.mp3");
    State.OpenMP3File(goneSong);
    State.OpenMP3File(song);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    const int rows = State.MainList().Count();

    // The histories read newest first, so entry 1 of the browse history is the removed folder and
    // entry 1 of the open history is the song inside it.
    State.BrowseHistoryClick(1);
    State.OpenHistoryClick(1);
    EXPECT_EQ(
        Ui.Texts(Kind::Error),
        QStringList({"Cannot browse \"" + gone + "\".\rThe folder has been deleted or moved.",
                     "Cannot open \"" + goneSong + "\".\rThe file has been deleted or moved."}));
    // Each entry whose target is gone shows its error and leaves its history, and the list keeps
    // its rows.
    EXPECT_EQ(State.BrowseHistory(), QStringList{Music.Path()});
    EXPECT_EQ(State.OpenHistory(), QStringList{song});
    EXPECT_EQ(State.MainList().Count(), rows);
    // Clicks past the end do nothing.
    State.BrowseHistoryClick(5);
    State.OpenHistoryClick(-1);
    // The two out-of-range clicks add no message to the two errors already shown.
    EXPECT_EQ(Ui.Messages.size(), 2);
}

TEST_F(OpenCommands, HistoryEntriesOpenAndBrowse) {
    Song("a.mp3");
    const QString other = Song("Other/b.mp3");
    // Browsing Music after Other puts Music first in the browse history, so entry 1 below is
    // Other.
    State.BrowseMP3Folder(Music.File("Other"));
    State.BrowseMP3Folder(Music.Path());
    // The browse's record and row of the file are reused.
    State.OpenMP3File(other);
    ASSERT_EQ(State.MainList().Count(), 2);
    EXPECT_EQ(Selected(), std::vector<int>({0, 1}));

    // Clicking open-history entry 0 empties the list to that file alone. Its name differs from the
    // tags' name, so the count is 1.
    State.OpenHistoryClick(0);
    EXPECT_EQ(RowPaths(), QStringList{"Other/b.mp3"});
    EXPECT_EQ(State.OpenFileName(), other);
    EXPECT_EQ(State.StatusText(), "1 file(s) - 1 mismatch(es)");

    State.BrowseHistoryClick(1);
    EXPECT_EQ(RowPaths(), QStringList{"Other/b.mp3"});
    // A browse-history click also moves the folder to the top of its history and sets the folder
    // the dialog remembers.
    EXPECT_EQ(State.PickerFolder(), Music.File("Other"));
    EXPECT_EQ(State.BrowseHistory(), QStringList({Music.File("Other"), Music.Path()}));
}

TEST_F(OpenCommands, DropFolderThenFile) {
    Song("Album/a.mp3");
    Song("Album/b.mp3");
    const QString single = Song("single.mp3");
    // The dropped paths are a folder, a file, a path that does not exist and an empty string. Only
    // the first two add rows, and the other two end nothing.
    State.HandleDrop({Music.File("Album"), single, Music.File("nothing.here"), QString()});
    EXPECT_EQ(RowPaths(), QStringList({"Album/a.mp3", "Album/b.mp3", "single.mp3"}));
    EXPECT_EQ(Selected(), std::vector<int>({0, 2}));
    EXPECT_EQ(State.PickerFolder(), Music.File("Album"));
    EXPECT_EQ(State.OpenFileName(), single);
    // All three names differ from the tags' name "01 - Song.mp3", so each row counts as a
    // mismatch.
    EXPECT_EQ(State.StatusText(), "3 file(s) - 3 mismatch(es)");

    // A folder after a file replaces what came before it.
    State.HandleDrop({single, Music.File("Album")});
    EXPECT_EQ(RowPaths(), QStringList({"Album/a.mp3", "Album/b.mp3"}));
}

TEST_F(OpenCommands, DroppedShortcutsAreFollowed) {
    const QString song = Song("Album/a.mp3");
    const QString link = Music.Write("links/a.lnk", MakeShellLink(song.toUtf8()));
    // This shortcut's first target is a drive path that does not exist here. The expectations show
    // the drop still reaches the Album folder beside the links folder.
    const QString folderLink =
        Music.Write("links/album.lnk", MakeShellLink("C:\\Music\\Album", "..\\Album"));
    State.HandleDrop({link});
    EXPECT_EQ(RowPaths(), QStringList{"Album/a.mp3"});
    EXPECT_EQ(State.OpenFileName(), song);
    EXPECT_EQ(State.OpenHistory(), QStringList{song});
    State.HandleDrop({folderLink});
    EXPECT_EQ(RowPaths(), QStringList{"Album/a.mp3"});
    EXPECT_EQ(State.BrowseHistory(), QStringList{Music.File("Album")});
    EXPECT_TRUE(Ui.Messages.isEmpty());
}

// A shortcut that leads nowhere ends the drop with its error: later paths are not handled and
// the status is not recomputed.
TEST_F(OpenCommands, UnresolvedShortcutEndsTheDrop) {
    const QString song = Song("a.mp3");
    const struct {
        const char* Name;
        QString Link;
        const char* Error;
    } cases[] = {
        {"missing", Music.File("missing.lnk"), "Link not found."},
        {"target gone", Music.Write("gone.lnk", MakeShellLink("/nowhere/x.mp3")), "Read error."},
        {"not a shortcut", Music.Write("junk.lnk", "junk"), "Read error."},
    };
    for (const auto& c : cases) {
        // Each case browses again first, so the drop starts from a full list and a known status.
        // It clears the earlier messages so that only this case's error is compared.
        State.BrowseMP3Folder(Music.Path());
        Ui.Messages.clear();
        const QString status = State.StatusText();
        State.HandleDrop({c.Link, song});
        EXPECT_EQ(Ui.Texts(Kind::Error), QStringList{c.Error}) << c.Name;
        // The rows are gone and the status text is not recomputed, so the shortcut ended the drop
        // after the list was emptied but before the song was opened.
        EXPECT_EQ(State.MainList().Count(), 0) << c.Name;
        EXPECT_EQ(State.StatusText(), status) << c.Name;
    }
}

TEST_F(OpenCommands, CommandLinePlaylistThenFolderEnds) {
    Song("Album/a.mp3");
    const QString single = Song("single.mp3");
    const QString playlist = Music.Write("list.m3u", "single.mp3\r\n");
    const QString later = Song("later.mp3");
    // The playlist loads single.mp3, the missing file is passed over, and browsing the folder
    // replaces the list. The later file is never opened, since the open history holds only the
    // playlist.
    State.HandleCommandLine({playlist, Music.File("missing.mp3"), Music.File("Album"), later});
    EXPECT_EQ(RowPaths(), QStringList{"Album/a.mp3"});
    EXPECT_EQ(State.OpenHistory(), QStringList{playlist});
    EXPECT_EQ(State.BrowseHistory(), QStringList{Music.File("Album")});
    EXPECT_EQ(State.StatusText(), "1 file(s) - 1 mismatch(es)");
    // The command line leaves the dialogs' remembered names alone.
    EXPECT_EQ(State.OpenFileName(), "");
    EXPECT_EQ(State.PickerFolder(), "");
    // single is reached only through the playlist, so the test never reads the variable itself.
    Q_UNUSED(single);
}

TEST_F(OpenCommands, CommandLineFilesAndOddArguments) {
    const QString a = Song("a.mp3");
    const QString b = Song("b.MP3");
    // What names nothing that can be read is answered, by its full path; a file of another
    // kind is read and passed over.
    EXPECT_EQ(
        State.HandleCommandLine({a, Music.Write("x.txt", "x"), b, Music.File("gone.mp3"), "-v"}),
        QStringList({Music.File("gone.mp3"), QDir::current().absoluteFilePath("-v")}));
    EXPECT_EQ(RowPaths(), QStringList({"a.mp3", "b.MP3"}));
    EXPECT_EQ(Selected(), std::vector<int>({0, 1}));
    // The open history is newest first, so b comes before a.
    EXPECT_EQ(State.OpenHistory(), QStringList({b, a}));
    EXPECT_EQ(State.StatusText(), "2 file(s) - 2 mismatch(es)");
}

// Arguments relative to the working folder become full paths, so that rows show their folder
// and the Mixed naming sees the folder's name.
TEST_F(OpenCommands, RelativeArgumentsBecomeFullPaths) {
    Song("Ana - First/a.mp3");
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Music.Path()));
    State.HandleCommandLine({"Ana - First/a.mp3", "./Ana - First/"});
    // The working folder is restored before the checks, so a failed expectation cannot leave later
    // tests in the music folder.
    QDir::setCurrent(working);
    EXPECT_EQ(State.OpenHistory(), QStringList{Music.File("Ana - First/a.mp3")});
    // The trailing "./" and "/" are gone from the stored folder path.
    EXPECT_EQ(State.BrowseHistory(), QStringList{Music.File("Ana - First")});
    ASSERT_EQ(State.MainList().Count(), 1);
    EXPECT_EQ(State.MainList().Row(0).Data->FileName, Music.File("Ana - First/a.mp3"));
    EXPECT_EQ(State.MainList().Cell(0, mcLocation), Music.File("Ana - First"));
}

TEST_F(OpenCommands, EmptyCommandLineDoesNothing) {
    State.HandleCommandLine({});
    // An empty command line sets no status text and leaves the list-dependent commands off.
    EXPECT_TRUE(Ui.StatusTexts.isEmpty());
    EXPECT_FALSE(State.CommandEnabled(TCommand::Export));
}

TEST_F(OpenCommands, CommandLineShortcutError) {
    const QString a = Song("a.mp3");
    // The missing shortcut ends the command line before a.mp3, so no rows load and no status text
    // is set.
    State.HandleCommandLine({Music.File("none.lnk"), a});
    EXPECT_EQ(Ui.Texts(Kind::Error), QStringList{"Link not found."});
    EXPECT_EQ(State.MainList().Count(), 0);
    EXPECT_TRUE(Ui.StatusTexts.isEmpty());
}

TEST_F(OpenCommands, StartupAndShutdownKeepHistoriesAndLearnedData) {
    const QString learned = Home.File("learned");
    QDir().mkpath(learned);
    // The folder "Ana - First" and the file name match the artist, album, track and title tags, so
    // the row shows no mismatch. The expectations read the TCON value as the genre Jazz.
    Music.Write("Ana - First/01 - Song.mp3", Mp3Fixture()
                                                 .Text("TPE1", "Ana")
                                                 .Text("TALB", "First")
                                                 .Text("TCON", "(8)")
                                                 .Text("TIT2", "Song")
                                                 .Text("TRCK", "1")
                                                 .Bytes());
    {
        RecordingUiPort ui;
        TMainWindowState state(ui, Paths(Home));
        state.Store().SetValue(StoreNames::DefFilesPath, Home.File("data"));
        state.Store().SetValue(StoreNames::AdvancedLibraryFilesPath, learned);
        state.Startup();
        state.HandleCommandLine({Music.Path()});
        ASSERT_EQ(state.MainList().Count(), 1);
        EXPECT_EQ(state.MainList().Cell(0, mcMismatch), "No");
        state.Shutdown();
        // Shutdown empties both the list and the catalogue.
        EXPECT_EQ(state.MainList().Count(), 0);
        EXPECT_TRUE(state.Catalogue().empty());
        EXPECT_TRUE(ui.Messages.isEmpty());
    }
    TempDir check;
    QFile albums(learned + "/" + DataFileNames::ArtistsAlbumsGenres);
    ASSERT_TRUE(albums.open(QIODevice::ReadOnly));
    // The learned files are written in UTF-8 with a byte-order mark and CRLF line ends, with a tab
    // between the key and the learned value.
    EXPECT_EQ(albums.readAll(), "\xEF\xBB\xBF"
                                "Ana\tFirst|Jazz\r\n");
    QFile artists(learned + "/" + DataFileNames::ArtistGenre);
    ASSERT_TRUE(artists.open(QIODevice::ReadOnly));
    EXPECT_EQ(artists.readAll(), "\xEF\xBB\xBF"
                                 "Ana\tJazz\r\n");

    // The next run finds its history and the learned genre.
    RecordingUiPort ui;
    TMainWindowState state(ui, Paths(Home));
    // No data paths are set for this state, so what Startup finds comes from the store the first
    // state left in the same home folder.
    state.Startup();
    EXPECT_EQ(state.BrowseHistory(), QStringList{Music.Path()});
    EXPECT_EQ(state.ReferenceData().GetGenreByArtist("Ana"), "Jazz");
}

} // namespace
