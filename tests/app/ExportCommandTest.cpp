/*
 * Exercises TExportCommand against a main-window state filled with two or three scanned MP3 files,
 * while a scripted UI records status texts, cursors, progress, messages and save-dialog requests.
 * Export(path, format) writes CSV or M3U straight away and returns the number of rows written, or
 * 0 when the file cannot be written. ExportToolButtonClick first asks for a file, and the chosen
 * filter index, not the file name, picks the format. The fixture's Out folder holds the written
 * files and Lines splits them for checking.
 */
#include "app/ExportCommand.h"
#include "MainWindowFixture.h"

#include <QDir>
#include <QStandardPaths>

namespace {

using Kind = ScriptedUiPort::Kind;
using Format = TExportCommand::TFormat;

// Twelve quoted column names ending in CRLF; tests compare it with the first line plus '\n'
// because Lines keeps the '\r'.
const QByteArray CsvHeader =
    "\"Name\",\"Location\",\"MP3 Name (Computed)\",\"Mismatch\",\"Artist\","
    "\"Title\",\"Track Number\",\"Album Title\",\"Year\",\"Genre\","
    "\"Comments\",\"Cover Art\"\r\n";

class ExportCommand : public MainWindowFixture {
protected:
    TempDir Out;
    // Built on the fixture's State, so it exports whatever BrowseMP3Folder put in the main list.
    TExportCommand Export{State};

    // Two rows: "a.mp3" (a title with a quote and a comma, TLEN 215999) and "b.mp3".
    void TwoRows() {
        // The playlist tests expect "#EXTINF:215" from TLEN 215999, so the milliseconds are cut
        // down to whole seconds rather than rounded up to 216.
        Music.Write("a.mp3", Mp3Fixture()
                                 .Text("TPE1", "Ana")
                                 .Text("TIT2", "Say \"Hi\", Now")
                                 .Text("TLEN", "215999")
                                 .Bytes());
        // No TLEN here, which the extended playlist writes as "#EXTINF:0".
        Music.Write("b.mp3", Mp3Fixture().Text("TPE1", "Bo").Text("TIT2", "Two").Bytes());
        State.BrowseMP3Folder(Music.Path());
        ASSERT_EQ(State.MainList().Count(), 2);
    }
    QList<QByteArray> Lines(const QString& name) const {
        // Splitting on '\n' only leaves each line's trailing '\r' in place, so CRLF endings can be
        // checked per line.
        QList<QByteArray> lines = Out.Read(name).split('\n');
        EXPECT_TRUE(lines.takeLast().isEmpty()) << "the last line ends with a line break";
        return lines;
    }
};

TEST_F(ExportCommand, CsvHasTheHeaderAndOneLinePerRowUnescaped) {
    TwoRows();
    Ui.StatusTexts.clear();
    Ui.Cursors.clear();
    std::vector<bool> busy;
    // Records Busy at each pending-event call; the expected {true, true} shows one call per
    // exported row, all while the state is busy.
    Ui.OnPendingEvents = [&] { busy.push_back(State.Busy()); };
    EXPECT_EQ(Export.Export(Out.File("list.csv"), Format::Csv), 2);

    const QList<QByteArray> lines = Lines("list.csv");
    ASSERT_EQ(lines.size(), 3);
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.endsWith('\r'));
    EXPECT_EQ(lines[0] + '\n', CsvHeader);
    EXPECT_TRUE(lines[1].startsWith("\"a.mp3\",\"" + Music.Path().toUtf8() + "\","));
    // The quotes inside the title are written as they are, not doubled, so the row has more commas
    // than the header.
    EXPECT_TRUE(lines[1].contains(",\"Say \"Hi\", Now\","));
    EXPECT_GT(lines[1].count(','), lines[0].count(','));
    EXPECT_EQ(busy, std::vector<bool>({true, true}));
    EXPECT_EQ(Ui.ProgressMaximum, 2);
    EXPECT_EQ(Ui.ProgressPosition, 2);
    EXPECT_EQ(Ui.StatusTexts,
              QStringList({"Exporting " + Out.File("list.csv"), "2 file(s) - 2 mismatch(es)"}));
    // The first cursor set is Background and the last is Normal, so the cursor is restored after
    // the export.
    EXPECT_EQ(Ui.Cursors.first(), UiPort::Cursor::Background);
    EXPECT_EQ(Ui.CurrentCursor, UiPort::Cursor::Normal);
    EXPECT_EQ(Ui.Texts(Kind::Information), QStringList{"2 items have been exported."});

    // A second export keeps the first beside it.
    const QByteArray first = Out.Read("list.csv");
    // Exporting one row over the existing file moves the old one to "list.~csv": a tilde is put in
    // front of the extension.
    State.MainList().Remove(1);
    EXPECT_EQ(Export.Export(Out.File("list.csv"), Format::Csv), 1);
    EXPECT_EQ(Out.Read("list.~csv"), first);
    EXPECT_EQ(Lines("list.csv").size(), 2);
}

TEST_F(ExportCommand, StopDuringCsvWritesTheRowsDoneBefore) {
    TwoRows();
    Ui.PendingEventCalls = 0;
    Ui.OnPendingEvents = [&] {
        // On the second pending-event call, a queued yes answer plus a list click asks to stop;
        // only the row finished before that, "a.mp3", is written.
        if (Ui.PendingEventCalls == 2) {
            Ui.Answers.enqueue(true);
            State.ListClick();
        }
    };
    EXPECT_EQ(Export.Export(Out.File("list.csv"), Format::Csv), 1);
    const QList<QByteArray> lines = Lines("list.csv");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("\"a.mp3\""));
    EXPECT_EQ(Ui.Texts(Kind::Information), QStringList{"1 items have been exported."});
    // Stopping clears both the busy flag and the stop request, so a later export starts clean.
    EXPECT_FALSE(State.Busy());
    EXPECT_FALSE(State.StopRequested());
}

TEST_F(ExportCommand, SaveDialogFollowsTheOptionsAndRemembersTheFilter) {
    TwoRows();
    State.Options().MusicLibraryHomePath = "/music/home";
    State.Options().PromptBeforeOverwritingFiles = false;
    // Each choice pairs a file name with a filter index; index 1 is the M3U filter.
    Ui.SaveChoices.enqueue({Out.File("list.m3u"), 1});
    Export.ExportToolButtonClick();
    ASSERT_EQ(Ui.SaveRequests.size(), 1);
    const TSaveFileRequest& first = Ui.SaveRequests[0];
    EXPECT_EQ(first.StartFolder, "/music/home");
    EXPECT_EQ(first.Filters,
              QStringList({"CSV files (*.csv)", "M3U files (*.m3u)", "All files (*.*)"}));
    EXPECT_EQ(first.FilterIndex, 0);
    EXPECT_EQ(first.DefaultExtension, "csv");
    // Mirrors PromptBeforeOverwritingFiles, which is false here.
    EXPECT_FALSE(first.ConfirmOverwrite);
    EXPECT_TRUE(Out.Read("list.m3u").startsWith("#EXTM3U\r\n"));

    // The filter decides, whatever the name says; cancelling does nothing.
    State.Options().PromptBeforeOverwritingFiles = true;
    Ui.SaveChoices.enqueue({Out.File("other.m3u"), 0});
    Export.ExportToolButtonClick();
    EXPECT_EQ(Ui.SaveRequests[1].FilterIndex, 1);
    EXPECT_TRUE(Ui.SaveRequests[1].ConfirmOverwrite);
    EXPECT_TRUE(Out.Read("other.m3u").startsWith(CsvHeader));
    // No choice is queued, so the dialog is cancelled and no third information message appears.
    Export.ExportToolButtonClick();
    EXPECT_EQ(Ui.SaveRequests[2].FilterIndex, 0);
    EXPECT_EQ(Ui.Texts(Kind::Information).size(), 2);

    // The picker's folder comes first, the documents folder last.
    Ui.PickerResults.enqueue({Music.Path()});
    // After a folder is picked through BrowseCommand, that folder is the start folder rather than
    // MusicLibraryHomePath.
    State.BrowseCommand();
    Export.ExportToolButtonClick();
    EXPECT_EQ(Ui.SaveRequests[3].StartFolder, Music.Path());
    // A fresh state with no picked folder and no home path falls back to the documents folder.
    TMainWindowState fresh(Ui, Paths(Home));
    TExportCommand freshExport(fresh);
    freshExport.ExportToolButtonClick();
    EXPECT_EQ(Ui.SaveRequests.last().StartFolder,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

TEST_F(ExportCommand, AllFilesWritesNothing) {
    TwoRows();
    // Filter index 2 is "All files": nothing is written and only a warning is shown.
    Ui.SaveChoices.enqueue({Out.File("list.csv"), 2});
    Export.ExportToolButtonClick();
    EXPECT_FALSE(QFile::exists(Out.File("list.csv")));
    EXPECT_EQ(Ui.Texts(Kind::Warning), QStringList{"No item has been exported."});
    EXPECT_TRUE(Ui.Texts(Kind::Information).isEmpty());
}

TEST_F(ExportCommand, PlaylistForms) {
    TwoRows();
    const QByteArray a = (Music.Path() + "/a.mp3").toUtf8();
    const QByteArray b = (Music.Path() + "/b.mp3").toUtf8();
    const struct {
        bool Extended;
        bool Absolute;
        QByteArray Expected;
    } cases[] = {
        {false, true, a + "\r\n" + b + "\r\n"},
        {true, true,
         "#EXTM3U\r\n#EXTINF:215,Ana - Say \"Hi\", Now\r\n" + a + "\r\n#EXTINF:0,Bo - Two\r\n" + b +
             "\r\n"},
    };
    for (const auto& c : cases) {
        State.Options().ExportPlaylistUsingExtendedM3UFormat = c.Extended;
        State.Options().ExportPlaylistUsingAbsolutePath = c.Absolute;
        Ui.StatusTexts.clear();
        // M3U exports leave no "list.~m3u", even on the second pass that overwrites the file.
        EXPECT_EQ(Export.Export(Out.File("list.m3u"), Format::M3U), 2);
        EXPECT_EQ(Out.Read("list.m3u"), c.Expected);
        EXPECT_EQ(Ui.StatusTexts, QStringList({"Exporting " + Out.File("list.m3u"), "2 item(s)"}));
        EXPECT_FALSE(QFile::exists(Out.File("list.~m3u")));
    }
    // Relative entries from the playlist's own folder.
    State.Options().ExportPlaylistUsingExtendedM3UFormat = false;
    State.Options().ExportPlaylistUsingAbsolutePath = false;
    // Written into the music folder itself, so the relative entries are "./a.mp3" and "./b.mp3".
    Export.Export(Music.File("list.m3u"), Format::M3U);
    EXPECT_EQ(Music.Read("list.m3u"), "./a.mp3\r\n./b.mp3\r\n");
}

TEST_F(ExportCommand, AVanishedTrackGetsMinusOneAndOneWarning) {
    TwoRows();
    // c.mp3 is added and scanned, then b and c are deleted from disk while their rows stay in the
    // list.
    Music.Write("c.mp3", Mp3Fixture().Text("TIT2", "Three").Bytes());
    State.BrowseMP3Folder(Music.Path());
    QFile::remove(Music.File("b.mp3"));
    QFile::remove(Music.File("c.mp3"));
    EXPECT_EQ(Export.Export(Out.File("list.m3u"), Format::M3U), 3);
    const QList<QByteArray> lines = Lines("list.m3u");
    // One "#EXTM3U" line plus an EXTINF line and a path for each of the three rows gives 7 lines.
    // Both vanished tracks get -1 and share one warning naming 2 files.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], "#EXTINF:215,Ana - Say \"Hi\", Now\r");
    EXPECT_TRUE(lines[3].startsWith("#EXTINF:-1,"));
    EXPECT_TRUE(lines[5].startsWith("#EXTINF:-1,"));
    EXPECT_EQ(Ui.Texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(Ui.Texts(Kind::Warning).value(0).contains("2 file(s)"));
    EXPECT_EQ(Ui.Texts(Kind::Information), QStringList{"3 items have been exported."});
}

TEST_F(ExportCommand, AFailedWriteIsReportedAndCountsNothing) {
    TwoRows();
    for (const Format format : {Format::Csv, Format::M3U}) {
        Ui.Messages.clear();
        // The "gone" folder does not exist, so the write fails for both formats; the .csv name
        // does not matter because the format argument decides.
        const QString target = Out.File("gone/list.csv");
        EXPECT_EQ(Export.Export(target, format), 0);
        EXPECT_TRUE(Export.Failed());
        const QStringList errors = Ui.Texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Cannot write \"" + target + "\": "))
            << errors[0].toStdString();
        EXPECT_EQ(Ui.Messages.size(), 1);
        EXPECT_FALSE(State.Busy());
        EXPECT_EQ(Ui.CurrentCursor, UiPort::Cursor::Normal);
    }
    // The failed export does not create the missing folder.
    EXPECT_FALSE(QDir(Out.File("gone")).exists());
}

} // namespace
