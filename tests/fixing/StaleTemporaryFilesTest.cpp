/*
 * Checks how leftover tag-writer temporary files are recognised and removed. Removal is shown to
 * spare files held with flock, directories, foreign names and the writer's own copy in the middle
 * of a commit. TStaleTemporaryFiles cleans a folder only once per run. Each window run that writes
 * music files (Fix, bulk genre edit, Properties, Undo) removes an unlocked leftover and keeps a
 * locked one. In every case the test takes the lock before the removal and releases it only
 * afterwards, so a held flock stands for a write that is still going.
 */
#include "MainWindowFixture.h"

#include "app/PropertiesDialogState.h"
#include "app/UndoRuns.h"
#include "fixing/StaleTemporaryFiles.h"
#include "tags/ID3v2Tag.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEST(StaleTemporaryFiles, RecognisesOnlyTheTagWritersNames) {
    EXPECT_TRUE(IsTagTemporaryFileName(".varnholm-a1B2c3.tmp"));
    // Each name breaks one part of the accepted form: the leading dot, a suffix of exactly six
    // characters (five and seven both fail), the .tmp extension, or the prefix before the suffix.
    for (const char* name : {"varnholm-a1B2c3.tmp", ".varnholm-a1B2c.tmp", ".varnholm-a1B2c3.mp3",
                             ".varnholm-a1B2c34.tmp", "song.mp3", ".tmp"})
        EXPECT_FALSE(IsTagTemporaryFileName(name)) << name;
}

TEST(StaleTemporaryFiles, RemovesUnlockedOnesAndKeepsTheRest) {
    TempDir dir;
    dir.Write(".varnholm-AAAAAA.tmp", "left by a killed run");
    dir.Write(".varnholm-BBBBBB.tmp", "being written");
    dir.Write("song.mp3", "music");
    dir.Write("other.tmp", "not ours");
    QDir().mkpath(dir.File(".varnholm-CCCCCC.tmp"));
    const int fd =
        ::open(QFile::encodeName(dir.File(".varnholm-BBBBBB.tmp")).constData(), O_RDONLY);
    // An exclusive flock on B stands for a writer still at work. The expected count of 1 below is
    // A alone: B is locked, other.tmp has a foreign name and the CCCCCC entry is a directory.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Path()), 1);
    ::close(fd);
    EXPECT_FALSE(QFile::exists(dir.File(".varnholm-AAAAAA.tmp")));
    EXPECT_TRUE(QFile::exists(dir.File(".varnholm-BBBBBB.tmp")));
    EXPECT_TRUE(QFile::exists(dir.File("song.mp3")));
    EXPECT_TRUE(QFile::exists(dir.File("other.tmp")));
    EXPECT_TRUE(QFileInfo(dir.File(".varnholm-CCCCCC.tmp")).isDir());
}

TEST(StaleTemporaryFiles, TheTagWritersOwnFileIsKeptWhileItWrites) {
    TempDir dir;
    const QByteArray original = Mp3Fixture(3).Text("TIT2", "Short").Bytes();
    const QString path = dir.Write("a.mp3", original);
    TID3v2Tag tag;
    tag.SetFileName(path);
    tag.Open();
    tag.Texts().SetTitle(QString(5000, u'x')); // no longer fits: the file is rebuilt
    int removedWhileWriting = -1;
    // The observer is called at each commit stage. At AudioCopied the temporary copy exists in the
    // same folder, so a cleanup at that moment must find that copy and still leave it.
    tag.SetCommitObserver([&](TID3CommitStage stage, const QString& temporary) {
        if (stage != TID3CommitStage::AudioCopied)
            return;
        EXPECT_TRUE(IsTagTemporaryFileName(QFileInfo(temporary).fileName()));
        removedWhileWriting = RemoveStaleTemporaryFiles(dir.Path());
    });
    tag.Commit();
    EXPECT_EQ(removedWhileWriting, 0);
    TID3v2Tag check;
    check.SetFileName(path);
    check.Open();
    EXPECT_EQ(check.Texts().Title(), QString(5000, u'x'));
    // QDir::Hidden makes dot files appear in the listing, so this also proves the temporary copy
    // did not outlive the commit.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList("a.mp3"));
}

// A second CleanFolder on the same path with the same TStaleTemporaryFiles removes nothing, which
// is why the file written in between survives.
TEST(StaleTemporaryFiles, EachFolderIsCleanedOncePerRun) {
    TempDir dir;
    TStaleTemporaryFiles run;
    dir.Write(".varnholm-AAAAAA.tmp", "");
    run.CleanFolder(dir.Path());
    EXPECT_FALSE(QFile::exists(dir.File(".varnholm-AAAAAA.tmp")));
    dir.Write(".varnholm-BBBBBB.tmp", "");
    run.CleanFolder(dir.Path());
    EXPECT_TRUE(QFile::exists(dir.File(".varnholm-BBBBBB.tmp")));
}

// Every run of the window that writes music files first removes the copies that a killed write
// left in the folders it writes into; the copy of a write still going, held by its writer, stays.
struct WritingRun {
    const char* Name;
    std::function<void(MainWindowFixture&)> Prepare; // before the copies are left
    std::function<void(MainWindowFixture&)> Run;
    friend void PrintTo(const WritingRun& r, std::ostream* os) { *os << r.Name; }
};

class WindowRun : public MainWindowFixture, public testing::WithParamInterface<WritingRun> {};

TEST_P(WindowRun, RemovesTheCopiesAKilledWriteLeftInItsFolders) {
    Write("Album/a.mp3", Mp3Fixture().Text("TPE1", "Artist").Text("TIT2", "Title"));
    Load();
    SelectAll();
    // For Undo, Prepare runs the Fix that leaves the journal. Running it here, before the copies
    // are written, means that Fix's own cleaning cannot remove them, so only the run under test
    // can.
    GetParam().Prepare(*this);
    const QString left = music.Write("Album/.varnholm-AAAAAA.tmp", "left by a killed write");
    const QString held = music.Write("Album/.varnholm-BBBBBB.tmp", "still being written");
    // O_CLOEXEC keeps this descriptor out of any program the run may exec.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    GetParam().Run(*this);
    ::close(fd);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(held));
}

// The last argument names each instance after its WritingRun, so results end in Fix, BulkEdit,
// Properties or Undo.
INSTANTIATE_TEST_SUITE_P(
    Runs, WindowRun,
    testing::Values(WritingRun{"Fix", [](MainWindowFixture&) {},
                               [](MainWindowFixture& w) { w.state->FixToolButtonClick(); }},
                    WritingRun{
                        "BulkEdit", [](MainWindowFixture&) {},
                        [](MainWindowFixture& w) { w.state->SetGenreToPopupMenuClick("Jazz"); }},
                    WritingRun{"Properties", [](MainWindowFixture&) {},
                               [](MainWindowFixture& w) {
                                   TPropertiesDialogState& dialog = w.state->PropertiesDialog();
                                   ASSERT_TRUE(dialog.Open());
                                   dialog.Values().Title = "New";
                                   EXPECT_EQ(dialog.Confirm(),
                                             TPropertiesDialogState::TConfirmed::Written);
                               }},
                    WritingRun{"Undo", [](MainWindowFixture& w) { w.state->FixToolButtonClick(); },
                               [](MainWindowFixture& w) {
                                   TUndoRuns undo(*w.state);
                                   const QList<TJournalRun> runs = undo.Runs();
                                   ASSERT_EQ(runs.size(), 1);
                                   // The newest run is undone, and its one file must be written
                                   // back rather than left alone; otherwise the write path of Undo
                                   // would never be exercised.
                                   const QList<TUndoneFile> undone = undo.Undo(runs, 0, false);
                                   ASSERT_EQ(undone.size(), 1);
                                   EXPECT_FALSE(undone[0].LeftAlone());
                               }}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
