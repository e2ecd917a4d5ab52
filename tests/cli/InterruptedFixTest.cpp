// quenlor-cli fix killed with SIGKILL at random moments: every file must be found in its old
// state, its new state, or with only its ID3v2 tag written (the one step between), always with
// its audio intact and under its old or its new name (or, a limit of the kernel, with a tag
// write of several pages cut between two of them: see CutBetweenPages); the next run must finish
// the job and leave exactly what an uninterrupted run leaves, with no temporary file behind. The
// same again with the renames made as on file systems without RENAME_NOREPLACE, with and without
// links: there a file may also be found under both names as two links of itself.
#include "CliRunner.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/Mp3Layout.h"
#include "testsupport/QtPrinters.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr int FolderCount = 20;
constexpr int FilesPerFolder = 10;
// At least this many kills, of which at least MidwayKills land inside the fix itself (some
// files fixed, some not); kills that land before or after it are repeated, up to MaxKills.
constexpr int Kills = 24;
constexpr int MidwayKills = 16;
constexpr int MaxKills = 80;

using Files = QMap<QString, QByteArray>; // relative path -> contents

bool IsTemporary(const QString& relativePath) {
    const QString name = QFileInfo(relativePath).fileName();
    return name.startsWith(".varnholm-") && name.endsWith(".tmp");
}

// 200 files in 20 album folders, in four kinds: tags that fit their padding, tags without
// padding (rebuilt), files with only an ID3v1 tag (given an ID3v2 tag), and tags with a cover
// picture spanning several pages (written in place); each with audio of its own.
Files MakeCorpus() {
    Files files;
    for (int folder = 0; folder < FolderCount; ++folder) {
        for (int i = 0; i < FilesPerFolder; ++i) {
            const int n = folder * FilesPerFolder + i;
            const QString title = QStringLiteral("Song %1").arg(n);
            const QByteArray v1Title = title.toLatin1();
            Mp3Fixture f(n % 4 == 1 ? 4 : n % 4 == 2 ? 0 : 3);
            f.Text("TPE1", QStringLiteral("Artist %1").arg(folder))
                .Text("TIT2", title)
                .Text("TALB", QStringLiteral("Album %1").arg(folder))
                .Text("TRCK", QString::number(i + 1))
                .Text("TCON", "Rock")
                .Comment(QStringLiteral("note %1").arg(n));
            if (n % 4 == 0)
                f.Padding(1024);
            if (n % 4 == 3)
                f.Picture(3, "image/jpeg", QByteArray(20000, char('A' + n % 26))).Padding(300);
            if (n % 2 == 0 || n % 4 == 2)
                f.ID3v1({v1Title, "Artist", "Album", "2001", "", i + 1, 17});
            const QByteArray tag = f.TagBytes();
            const QByteArray whole = f.AudioFrames(8 + n % 5).Bytes();
            // A marker inside the audio makes every file's audio its own.
            QByteArray bytes = whole;
            bytes.insert(tag.size(), "\xFF\xFB\x90\x64" + QByteArray::number(n).rightJustified(8));
            files[QStringLiteral("Folder %1/%2.mp3").arg(folder).arg(i, 2, 10, QChar(u'0'))] =
                bytes;
        }
    }
    return files;
}

void WriteFiles(const TempDir& dir, const Files& files) {
    for (auto it = files.begin(); it != files.end(); ++it)
        dir.Write("music/" + it.key(), it.value());
}

// Also gives each file's inode when asked.
Files ReadFiles(const TempDir& dir, QMap<QString, quint64>* inodes = nullptr) {
    Files files;
    const QString root = dir.File("music/");
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files[path.mid(root.size())] = file.readAll();
        struct stat st {};
        if (inodes && ::stat(QFile::encodeName(path).constData(), &st) == 0)
            (*inodes)[path.mid(root.size())] = st.st_ino;
    }
    return files;
}

// What one file may look like after an interruption.
struct Expected {
    QString OldName, NewName;
    QByteArray Old, Between, New;
};

// Whether the file is its old state with the first pages of its new tag area written over it.
// The kernel looks for a fatal signal between the pages of one write: a tag area of several pages
// written in place can be cut there when the writer was scheduled out in the middle (a loaded
// machine). The program cannot prevent that without rebuilding every such file; its journal has
// the file's old tags on disk before the write, and undo puts such a file back (see
// UndoAfterAKillPutsBackEveryFile). Anything else between old and new is a fault.
bool CutBetweenPages(const QByteArray& file, const Expected& e) {
    constexpr qsizetype Page = 4096;
    if (file.size() != e.Old.size() || e.Between.size() != e.Old.size())
        return false;
    for (qsizetype cut = Page; cut < file.size(); cut += Page)
        if (file.first(cut) == e.Between.first(cut) && file.sliced(cut) == e.Old.sliced(cut))
            return true;
    return false;
}

// Runs quenlor-cli with args and kills it with SIGKILL after ms milliseconds.
void RunKilledAfter(CliRunner& cli, const QStringList& args, qint64 ms) {
    QProcess process;
    process.setProcessEnvironment(cli.Environment());
    process.start(QStringLiteral(QUENLOR_CLI_PATH), args);
    ASSERT_TRUE(process.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid_t(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(60000));
}

struct Fallback {
    const char* name;
    const char* seam; // the value of the rename code's test seam
    friend void PrintTo(const Fallback& f, std::ostream* os) { *os << f.name; }
};

class InterruptedFix : public testing::TestWithParam<Fallback> {
protected:
    // The runs of cli rename as the test's parameter says.
    void UseRenameSeam(CliRunner& cli) const {
        if (*GetParam().seam)
            cli.Environment().insert("VARNHOLM_TEST_MOVE_FALLBACK", GetParam().seam);
    }

    static void SetUpTestSuite() {
        Corpus = new Files(MakeCorpus());
        {
            // A first run warms the caches, so that the timed one is like those the test kills.
            TempDir warm;
            WriteFiles(warm, *Corpus);
            CliRunner().Run({"fix", warm.File("music")});
        }
        TempDir dir;
        WriteFiles(dir, *Corpus);
        CliRunner cli;
        QElapsedTimer timer;
        timer.start();
        const CliRunner::Result r = cli.Run({"fix", dir.File("music")});
        FullRunMs = timer.elapsed();
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        ASSERT_TRUE(r.Err.contains("200 file(s) - 0 mismatch(es)")) << r.Err.toStdString();
        Fixed = new Files(ReadFiles(dir));
        // Each file's new state, found by its audio.
        QMap<QByteArray, QString> byAudio;
        for (auto it = Fixed->begin(); it != Fixed->end(); ++it)
            byAudio[AudioBytes(it.value())] = it.key();
        for (auto it = Corpus->begin(); it != Corpus->end(); ++it) {
            const QString newName = byAudio.value(AudioBytes(it.value()));
            ASSERT_FALSE(newName.isEmpty()) << it.key().toStdString();
            const Mp3Layout before = Mp3Layout::Of(it.value());
            const Mp3Layout after = Mp3Layout::Of(Fixed->value(newName));
            ExpectedStates->insert(AudioBytes(it.value()),
                                   {it.key(), newName, it.value(),
                                    after.ID3v2Area + before.Audio + before.ID3v1,
                                    Fixed->value(newName)});
        }
    }
    static void TearDownTestSuite() {
        delete Corpus;
        delete Fixed;
        ExpectedStates->clear();
    }

    static Files* Corpus;
    static Files* Fixed;
    static qint64 FullRunMs;
    static QMap<QByteArray, Expected>* ExpectedStates;
};

Files* InterruptedFix::Corpus = nullptr;
Files* InterruptedFix::Fixed = nullptr;
qint64 InterruptedFix::FullRunMs = 0;
QMap<QByteArray, Expected>* InterruptedFix::ExpectedStates = new QMap<QByteArray, Expected>;

TEST_P(InterruptedFix, EveryFileIsOldOrNewAndTheNextRunFinishes) {
    ASSERT_TRUE(Fixed);
    const unsigned seed = 20240607;
    std::mt19937 rng(seed);
    // Kills are drawn between the latest one that came too early (nothing changed yet) and the
    // earliest one that came too late (all done), so that a machine slower or faster than the
    // timed run still gets its kills inside the fix.
    qint64 earliestMs = 0, latestMs = FullRunMs + FullRunMs / 10;
    int interruptedMidway = 0;
    int kill = 0;
    for (; kill < MaxKills && (kill < Kills || interruptedMidway < MidwayKills); ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(seed));
        TempDir dir;
        WriteFiles(dir, *Corpus);
        CliRunner cli;
        UseRenameSeam(cli);
        const qint64 delayMs = std::uniform_int_distribution<qint64>(earliestMs, latestMs)(rng);
        RunKilledAfter(cli, {"fix", dir.File("music")}, delayMs);

        int oldFiles = 0, betweenFiles = 0, newFiles = 0, temporaries = 0, linked = 0;
        QSet<QByteArray> cutAudio; // files whose tag write was cut between two pages
        QSet<QByteArray> seen;
        QMap<QString, quint64> inodes;
        const Files found = ReadFiles(dir, &inodes);
        for (auto it = found.begin(); it != found.end(); ++it) {
            if (IsTemporary(it.key())) {
                ++temporaries;
                continue;
            }
            const QByteArray audio = AudioBytes(it.value());
            ASSERT_TRUE(ExpectedStates->contains(audio))
                << "audio damaged or unknown file: " << it.key().toStdString();
            const Expected& e = ExpectedStates->value(audio);
            if (seen.contains(audio)) {
                // Only a move between its link and its unlink leaves a file under two names.
                ASSERT_TRUE(found.contains(e.OldName) && found.contains(e.NewName) &&
                            inodes.value(e.OldName) == inodes.value(e.NewName))
                    << "a file exists twice: " << it.key().toStdString();
                EXPECT_EQ(it.value(), e.New) << it.key().toStdString();
                ++linked;
                continue;
            }
            seen.insert(audio);
            if (it.key() == e.NewName) {
                // The rename comes last: a file under its new name is complete.
                EXPECT_EQ(it.value(), e.New) << it.key().toStdString();
            } else {
                ASSERT_EQ(it.key(), e.OldName);
                const bool whole =
                    it.value() == e.Old || it.value() == e.Between || it.value() == e.New;
                if (!whole && CutBetweenPages(it.value(), e)) {
                    cutAudio.insert(audio);
                    continue;
                }
                EXPECT_TRUE(whole) << "neither old nor new: " << it.key().toStdString();
            }
            if (it.value() == e.Old)
                ++oldFiles;
            else if (it.value() == e.New)
                ++newFiles;
            else
                ++betweenFiles;
        }
        EXPECT_EQ(seen.size(), Corpus->size()) << "a file is missing";
        if (oldFiles > 0 && newFiles + betweenFiles + cutAudio.size() > 0)
            ++interruptedMidway;
        else if (oldFiles > 0)
            earliestMs = delayMs;
        else
            latestMs = delayMs;
        if (latestMs - earliestMs < 10) { // the timing moved: widen the window again
            earliestMs = std::max<qint64>(0, earliestMs - 20);
            latestMs += 20;
        }

        // The next run cleans up and finishes: the same files as an uninterrupted run.
        const CliRunner::Result r = cli.Run({"fix", dir.File("music")});
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        const Files finished = ReadFiles(dir);
        EXPECT_EQ(finished.keys(), Fixed->keys()) << temporaries << " temporary file(s) found";
        // A file whose tag write was cut is fixed again from what the cut left: its audio and
        // its name are those of the uninterrupted run.
        for (auto it = Fixed->begin(); it != Fixed->end(); ++it) {
            if (cutAudio.contains(AudioBytes(it.value())))
                EXPECT_EQ(AudioBytes(finished.value(it.key())), AudioBytes(it.value()))
                    << it.key().toStdString();
            else
                EXPECT_EQ(finished.value(it.key()), it.value()) << it.key().toStdString();
        }
        std::printf("kill %2d: %3d old, %d with only the ID3v2 tag written, %3d new, %d "
                    "temporary, %d under both names, %lld cut between pages\n",
                    kill, oldFiles, betweenFiles, newFiles, temporaries, linked,
                    qint64(cutAudio.size()));
    }
    EXPECT_GE(interruptedMidway, MidwayKills) << "of " << kill << " kills";
}

// Modification times (nanoseconds) of the music files, temporary files left out.
QMap<QString, qint64> ReadTimes(const TempDir& dir) {
    QMap<QString, qint64> times;
    const QString root = dir.File("music/");
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (!IsTemporary(path) && ::stat(QFile::encodeName(path).constData(), &st) == 0)
            times[path.mid(root.size())] =
                qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return times;
}

// Every file of the corpus under its name with its bytes and time, and nothing else: the
// temporary copies a killed write left are gone with the undo.
void ExpectBackAtTheStart(const TempDir& dir, const Files& start,
                          const QMap<QString, qint64>& times) {
    const Files found = ReadFiles(dir);
    EXPECT_EQ(found.keys(), start.keys());
    for (auto it = start.begin(); it != start.end(); ++it)
        EXPECT_EQ(found.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(ReadTimes(dir), times);
}

// After each kill, undo of the killed run puts back every file the run had changed: every name,
// byte and modification time is what it was before the run.
// The fallback renames (a hard link, then the old name unlinked; a checked rename) leave other
// states behind when killed, such as one file under both names: undo must handle those too.
TEST_P(InterruptedFix, UndoAfterAKillPutsBackEveryFile) {
    ASSERT_TRUE(Fixed);
    const unsigned seed = 20261210;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<qint64> delayMs(0, FullRunMs);
    int undone = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(seed));
        TempDir dir;
        WriteFiles(dir, *Corpus);
        const QMap<QString, qint64> times = ReadTimes(dir);
        CliRunner cli;
        UseRenameSeam(cli);
        RunKilledAfter(cli, {"fix", dir.File("music")}, delayMs(rng));

        const CliRunner::Result r = cli.Run({"undo"});
        // A kill before the first change leaves no journal, and nothing to undo.
        if (r.ExitCode != 0) {
            EXPECT_TRUE(r.Err.contains("no run to undo")) << r.Err.toStdString();
        } else {
            ++undone;
        }
        ExpectBackAtTheStart(dir, *Corpus, times);
    }
    EXPECT_GE(undone, Kills / 2);
}

// An undo killed at random moments, then a plain undo: it completes the interrupted one rather
// than undoing it in turn, and every name, byte and time is what it was before the fix. The
// history names the killed undo as interrupted.
TEST_P(InterruptedFix, UndoAfterAKilledUndoCompletesItAndReachesTheStart) {
    ASSERT_TRUE(Fixed);
    const unsigned seed = 20261213;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<qint64> delayMs(0, FullRunMs);
    int interrupted = 0;
    for (int kill = 0; kill < Kills / 3; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of seed " + std::to_string(seed));
        TempDir dir;
        WriteFiles(dir, *Corpus);
        const QMap<QString, qint64> times = ReadTimes(dir);
        CliRunner cli;
        UseRenameSeam(cli);
        ASSERT_EQ(cli.Run({"fix", dir.File("music")}).ExitCode, 0);
        RunKilledAfter(cli, {"undo"}, delayMs(rng));

        const QStringList history = cli.Run({"history"}).OutLines();
        const bool killedMidway =
            !history.isEmpty() && history.first().contains("\"Undo Fix (interrupted)\"");
        interrupted += killedMidway ? 1 : 0;
        // The history says what a plain undo will do: complete it, every file.
        if (killedMidway)
            EXPECT_TRUE(history.first().trimmed().endsWith(",\"Yes\""))
                << history.first().toStdString();
        const CliRunner::Result r = cli.Run({"undo"});
        // An undo killed before its first change left no journal: the plain undo is the fix's.
        // One that had finished leaves nothing to do but undo the undo: not tried here.
        if (history.size() == 2 && !killedMidway)
            continue;
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString() << r.Out.toStdString();
        ExpectBackAtTheStart(dir, *Corpus, times);
    }
    EXPECT_GE(interrupted, 1);
}

INSTANTIATE_TEST_SUITE_P(Renames, InterruptedFix,
                         testing::Values(Fallback{"NoReplaceRename", ""},
                                         Fallback{"LinkAndUnlink", "link"},
                                         Fallback{"CheckedRename", "checked"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
