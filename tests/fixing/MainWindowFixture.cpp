/*
 * Builds a main window state over a scripted UI and a per-test session folder, writes test files
 * into a temporary music folder, and gives the window tests the helpers and checks they share.
 * Each written file's audio bytes go into FAudio in write order, so ExpectAudioIntact can later
 * match them against what the music folder holds. Files must be written before Load, which browses
 * the folder into the list; Row, Select and Cell then find rows by their Name cell. MusicFiles and
 * ExpectIdle read the folder and the state after a command to check what it changed and that it
 * finished.
 */
#include "MainWindowFixture.h"

#include "refdata/DataFileNames.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>

// The state is built from ui and home, which the header declares before state, so both already
// exist here; moving state above them in the class would hand it unconstructed members.
MainWindowFixture::MainWindowFixture()
    : state(std::make_unique<TMainWindowState>(ui, Paths(home))) {}

TMainWindowPaths MainWindowFixture::Paths(const TempDir& home) {
    // Every path lies under home, so each test gets its own settings, log, installed data and
    // journal.
    TMainWindowPaths paths;
    paths.StoreFileName = home.File("config/settings.json");
    paths.LogFileName = home.File("state/Quenlor.log");
    paths.InstalledDataFolder = home.File("installed");
    paths.JournalFolder = home.File("data/journal");
    return paths;
}

QString MainWindowFixture::WriteBytes(const QString& name, const QByteArray& bytes) {
    // Only the audio part, as AudioBytes extracts it, is remembered; writing the same audio twice
    // keeps two entries.
    FAudio.append(AudioBytes(bytes));
    return music.Write(name, bytes);
}

QString MainWindowFixture::Write(const QString& name, const Mp3Fixture& fixture) {
    return WriteBytes(name, fixture.Bytes());
}

void MainWindowFixture::Load(const QString& subFolder) {
    // An empty sub-folder browses the music root itself.
    state->BrowseMP3Folder(subFolder.isEmpty() ? music.Path() : music.File(subFolder));
}

void MainWindowFixture::LoadReferenceData(const QStringList& artistGenres,
                                          const QStringList& exceptions) {
    const QString folder = home.File("data/");
    QDir().mkpath(folder);
    // Each list is joined with CRLF; the artist-genre file ends with a CRLF and the exceptions
    // file does not.
    home.Write("data/" + DataFileNames::ArtistGenre,
               "\xEF\xBB\xBF" + artistGenres.join("\r\n").toUtf8() + "\r\n");
    home.Write("data/" + DataFileNames::ArtistsAlbumsGenres, "\xEF\xBB\xBF");
    home.Write("data/" + DataFileNames::MP3ArtistExceptions, exceptions.join("\r\n").toUtf8());
    // The same folder serves as both folders Load takes.
    state->ReferenceData().Load(folder, folder, ui);
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(state->ReferenceData().LearnedDataFolderPresent());
}

int MainWindowFixture::Row(const QString& name) {
    for (int i = 0; i < List().Count(); ++i)
        if (List().Cell(i, mcName) == name)
            return i;
    // With no match the failure is recorded and row 0 returned, so the test goes on against the
    // first row.
    ADD_FAILURE() << "no row named " << name.toStdString();
    return 0;
}

void MainWindowFixture::SetCell(const QString& name, int column, const QString& text) {
    List().SetCell(Row(name), column, text);
}

void MainWindowFixture::Select(const QStringList& names) {
    // Clearing first makes Select({}) leave nothing selected.
    List().ClearSelection();
    for (const QString& name : names)
        List().SetSelected(Row(name), true);
}

void MainWindowFixture::SelectAll() {
    for (int i = 0; i < List().Count(); ++i)
        List().SetSelected(i, true);
}

void MainWindowFixture::StopAtEventCall(int call) {
    ui.Answers.enqueue(true);
    // The counter lives in the mutable lambda; with call 2, the second pending-events callback
    // clicks the list, and the queued true answers the stop question that click asks.
    ui.OnPendingEvents = [this, call, calls = 0]() mutable {
        if (++calls == call)
            state->ListClick(); // while busy: asks to stop
    };
}

QString MainWindowFixture::LogText() const {
    QFile file(state->Log().FileName());
    // A log that cannot be opened reads as empty text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QMap<QString, QByteArray> MainWindowFixture::MusicFiles() const {
    QMap<QString, QByteArray> files;
    const QDir root(music.Path());
    QDirIterator it(music.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // Keys are paths relative to the music root, such as "a/one.mp3".
        files[root.relativeFilePath(path)] = file.readAll();
    }
    return files;
}

void MainWindowFixture::ExpectAudioIntact() {
    QList<QByteArray> expected = FAudio;
    // Only *.mp3 files are checked, so pictures written straight through music.Write stay out of
    // the count.
    QDirIterator files(music.Path(), {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories);
    int found = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // Each match is removed, so two files with the same audio need two remembered entries; the
        // count check below catches files gone or added.
        const auto at = std::find(expected.begin(), expected.end(), AudioBytesOf(path));
        EXPECT_NE(at, expected.end()) << "audio changed: " << path.toStdString();
        if (at != expected.end())
            expected.erase(at);
        ++found;
    }
    EXPECT_EQ(found, FAudio.size());
}

void MainWindowFixture::ExpectIdle() {
    int yes = 0;
    for (int row = 0; row < List().Count(); ++row)
        yes += List().Cell(row, mcMismatch) == u"Yes" ? 1 : 0;
    EXPECT_EQ(state->MismatchCount(), yes);
    EXPECT_FALSE(state->Busy());
    EXPECT_TRUE(state->CanChangeList());
    EXPECT_EQ(ui.CurrentCursor, UiPort::Cursor::Normal);
    for (TCommand c : {TCommand::Browse, TCommand::Open, TCommand::Options, TCommand::Exit})
        EXPECT_TRUE(state->CommandEnabled(c));
    // With 4 rows and 1 mismatch the text must read "4 file(s) - 1 mismatch(es)".
    EXPECT_EQ(state->StatusText(), QStringLiteral("%1 file(s) - %2 mismatch(es)")
                                       .arg(List().Count())
                                       .arg(state->MismatchCount()));
}
