// What keeps undo from doing harm: it writes back only what a run of ours recorded, into the
// MP3 file that run left, in place where the run wrote in place, with the file's time read back;
// and a run that changed nothing leaves no journal to mislead it.
#include "MainWindowFixture.h"

#include "app/UndoRuns.h"
#include "fixing/FileTimes.h"
#include "fixing/JournalRecords.h"
#include "fixing/RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How the file system under the test takes a change of times (see utimensat below).
enum class TimeChanges { Kept, IgnoredWithoutBoth, Ignored };
TimeChanges FileSystemTimes = TimeChanges::Kept;

} // namespace

// The test's stand-in for file systems that take a change of times only when both are given (as
// exFAT through FUSE does) or not at all: the program's calls come here, the rest go on to the
// kernel.
extern "C" int utimensat(int folder, const char* path, const timespec times[2], int flags) {
    const bool both = times && times[0].tv_nsec != UTIME_OMIT && times[1].tv_nsec != UTIME_OMIT;
    if (FileSystemTimes == TimeChanges::Ignored ||
        (FileSystemTimes == TimeChanges::IgnoredWithoutBoth && !both))
        return 0;
    return int(::syscall(SYS_utimensat, folder, path, times, flags));
}

namespace {

qint64 TimeNs(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

quint64 Inode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class UndoGuards : public MainWindowFixture {
protected:
    QString JournalFolder() const { return home.File("data/journal"); }
    QList<TUndoneFile> UndoNewest() {
        const QList<TJournalRun> runs = TUndoRuns(*state).Runs();
        EXPECT_FALSE(runs.isEmpty());
        return runs.isEmpty() ? QList<TUndoneFile>() : TUndoRuns(*state).Undo(runs, 0, false);
    }
    // A journal as a run of ours would write it for one file: its state before (with tags) and
    // after; as written by hand, by an editor or by another program.
    void WriteJournal(const TJournalFileState& before, const TJournalFileState& after) {
        QDir().mkpath(JournalFolder());
        JournalRecords::TBuffer records;
        records.Text() = R"({"k":"run","v":3,"op":"Fix","start":"2026-12-01T10:00:00.000Z"})"
                         "\n";
        JournalRecords::AppendState(records, 'b', 0, before);
        JournalRecords::AppendState(records, 'a', 0, after);
        JournalRecords::AppendEnd(records.Text());
        QByteArray bytes;
        std::vector<iovec> parts;
        records.AddTo(parts);
        for (const iovec& part : parts)
            bytes.append(static_cast<const char*>(part.iov_base), qsizetype(part.iov_len));
        QFile file(JournalFolder() + "/20261201-100000-000-01.journal");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// A state that would put old tags around the present audio of the file at path, and the state
// of the file as it is, with its audio's ends: a record that holds together.
std::pair<TJournalFileState, TJournalFileState> ConsistentRecord(const QString& path) {
    TJournalFileState after = *ReadJournalFileState(path);
    after.AudioDigest = AudioDigestOf(path, after);
    TJournalFileState before = after;
    before.AudioDigest.clear();
    before.ID3v2 = Mp3Fixture(3).Text("TIT2", "Planted").TagBytes();
    before.ID3v2Size = before.ID3v2.size();
    before.ID3v2Digest = JournalDigest(before.ID3v2);
    before.Size = after.AudioSize() + before.ID3v2Size + before.ID3v1Size;
    return {before, after};
}

TEST_F(UndoGuards, OnlyARecordThatHoldsTogetherIsWrittenBackAndOnlyIntoAnMP3File) {
    struct TCase {
        const char* Name;
        QString File;
        QByteArray Contents;
        bool EditTagBytes; // the tag bytes no longer match their digest
        QString OldName;   // empty: the same name
        bool Restored;
    };
    const QByteArray mp3 = Mp3Fixture(3).Text("TIT2", "Fixed").Bytes();
    const QList<TCase> cases = {
        {"a record of ours over the file it left", "song.mp3", mp3, false, {}, true},
        {"tag bytes edited since", "song.mp3", mp3, true, {}, false},
        {"a text file outside any library", "notes.txt", "shopping list\nmilk\n", false, {}, false},
        {"a text file under an MP3 name", "notes.mp3", "shopping list\nmilk\n", false, {}, false},
        {"an old name that is not an MP3 file's", "song.mp3", mp3, false, "profile", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(JournalFolder()).removeRecursively();
        const QString path = WriteBytes(c.File, c.Contents);
        auto [before, after] = ConsistentRecord(path);
        if (c.EditTagBytes)
            before.ID3v2[20] = 'X';
        if (!c.OldName.isEmpty())
            before.Path = music.File(c.OldName);
        WriteJournal(before, after);
        const QList<TUndoneFile> undone = UndoNewest();
        ASSERT_EQ(undone.size(), 1);
        if (c.Restored) {
            EXPECT_EQ(undone[0].Result, TUndoneFile::Outcome::Restored);
            EXPECT_EQ(Bytes(path), before.ID3v2 + c.Contents.sliced(after.ID3v2Size));
        } else {
            EXPECT_EQ(UndoOutcomeText(undone[0]), "Changed since the run");
            EXPECT_EQ(Bytes(path), c.Contents);
            EXPECT_FALSE(QFile::exists(music.File("profile")));
        }
        QFile::remove(path);
    }
}

TEST_F(UndoGuards, AFileWhoseAudioWasReplacedSinceTheRunIsLeftAlone) {
    const QString path = Write("song.mp3", Mp3Fixture(3).Text("TPE1", "Band").Text("TIT2", "Song"));
    Load();
    state->FixToolButtonClick();
    const QString fixed = music.File("Band - Song.mp3");
    ASSERT_TRUE(QFile::exists(fixed));
    // Other audio of the same length under the same tags and time: only the audio tells.
    const qint64 time = TimeNs(fixed);
    QByteArray bytes = Bytes(fixed);
    bytes[bytes.size() - 10] = char(bytes[bytes.size() - 10] ^ 0x55);
    {
        QFile file(fixed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(
        SetLastWriteTime(fixed, timespec{time_t(time / 1000000000), long(time % 1000000000)}));
    const QList<TUndoneFile> undone = UndoNewest();
    ASSERT_EQ(undone.size(), 1);
    EXPECT_EQ(UndoOutcomeText(undone[0]), "Changed since the run");
    EXPECT_EQ(Bytes(fixed), bytes);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(UndoGuards, UndoWritesInPlaceWhereTheFixDid) {
    struct TCase {
        const char* Name;
        Mp3Fixture File;
        bool InPlace;
    };
    const auto tagged = [] { return Mp3Fixture(3).Text("TPE1", "Band").Text("TIT2", "Song"); };
    const QList<TCase> cases = {
        {"a tag with room to spare", tagged().Padding(2000).ID3v1({"Song", "Band"}), true},
        {"a file that only had an ID3v1 tag", Mp3Fixture(0).ID3v1({"Song", "Band"}), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write("a/song.mp3", c.File);
        const QByteArray start = Bytes(path);
        Load("a");
        state->FixToolButtonClick();
        const QString fixed = music.File("a/Band - Song.mp3");
        ASSERT_NE(Bytes(fixed), start);
        const quint64 inode = Inode(fixed);
        for (const TUndoneFile& file : UndoNewest())
            EXPECT_FALSE(file.LeftAlone()) << UndoOutcomeText(file).toStdString();
        EXPECT_EQ(Bytes(path), start);
        // The same file, not a copy that took its place: no folder write was needed.
        EXPECT_EQ(Inode(path) == inode, c.InPlace);
        QDir(music.File("a")).removeRecursively();
    }
}

TEST_F(UndoGuards, TheTimeIsPutBackWhereOnlyBothTimesAreTakenAndAFailureIsReported) {
    struct TCase {
        const char* Name;
        TimeChanges FileSystem;
        bool TimeBack;
    };
    const QList<TCase> cases = {
        {"changes of one time ignored", TimeChanges::IgnoredWithoutBoth, true},
        {"every change of times ignored", TimeChanges::Ignored, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(JournalFolder()).removeRecursively();
        const QString path =
            Write("a/song.mp3", Mp3Fixture(3).Text("TPE1", "Band").Text("TIT2", "Song"));
        ASSERT_TRUE(SetLastWriteTime(path, timespec{1500000000, 123456789}));
        const QByteArray start = Bytes(path);
        Load("a");
        state->FixToolButtonClick();
        FileSystemTimes = c.FileSystem;
        const QList<TUndoneFile> undone = UndoNewest();
        FileSystemTimes = TimeChanges::Kept;
        ASSERT_EQ(undone.size(), 1);
        EXPECT_EQ(Bytes(path), start);
        EXPECT_EQ(TimeNs(path) == 1500000000123456789, c.TimeBack);
        EXPECT_EQ(undone[0].LeftAlone(), !c.TimeBack);
        if (!c.TimeBack)
            EXPECT_TRUE(undone[0].Error.contains("modification time could not be set back"))
                << undone[0].Error.toStdString();
        QDir(music.File("a")).removeRecursively();
    }
}

TEST_F(UndoGuards, AFixThatCannotKeepTheFileTimeSaysSo) {
    const QString path =
        Write("a/song.mp3", Mp3Fixture(3).Text("TPE1", "Band").Text("TIT2", "Song"));
    ASSERT_TRUE(SetLastWriteTime(path, timespec{1500000000, 0}));
    state->Options().PreserveFileDateTime = true;
    Load("a");
    FileSystemTimes = TimeChanges::Ignored;
    state->FixToolButtonClick();
    FileSystemTimes = TimeChanges::Kept;
    const QString fixed = music.File("a/Band - Song.mp3");
    ASSERT_TRUE(QFile::exists(fixed));
    EXPECT_NE(TimeNs(fixed), qint64(1500000000) * 1000000000);
    EXPECT_TRUE(LogText().contains("File time not restored // File=" + fixed))
        << LogText().toStdString();
}

TEST(RunJournalEnd, ARunThatChangedNothingLeavesNoJournal) {
    struct TCase {
        const char* Name;
        int Changed; // of the two files, how many the run really changes
    };
    for (const TCase c : {TCase{"every write failed", 0}, TCase{"one written", 1}}) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const QString folder = dir.File("journal");
        const QStringList files = {dir.Write("one.mp3", Mp3Fixture(3).Text("TIT2", "One").Bytes()),
                                   dir.Write("two.mp3", Mp3Fixture(3).Text("TIT2", "Two").Bytes())};
        {
            TRunJournal journal(folder, QStringLiteral("Fix"));
            QList<TAnnouncedChange> announced;
            for (const QString& file : files)
                announced.append({file, ReadID3FileEnds(file), {}});
            journal.Announce(announced);
            for (int i = 0; i < files.size(); ++i) {
                journal.BeforeChange(files[i]);
                if (i < c.Changed) {
                    dir.Write(QFileInfo(files[i]).fileName(),
                              Mp3Fixture(3).Text("TIT2", "New").Bytes());
                    journal.AfterChange(files[i]);
                } else {
                    // The write was refused before it began (a read-only mount).
                    journal.AfterFailure(files[i]);
                }
            }
        }
        const QList<TJournalRun> runs = ListJournalRuns(folder);
        ASSERT_EQ(runs.size(), c.Changed > 0 ? 1 : 0);
        if (c.Changed > 0) {
            EXPECT_EQ(runs[0].Files.size(), c.Changed);
            EXPECT_FALSE(runs[0].Interrupted);
        }
        // Journals are the user's alone.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

} // namespace
