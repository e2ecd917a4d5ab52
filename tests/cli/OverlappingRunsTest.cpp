// Runs of quenlor-cli that would change the same library at once: the second is refused before
// it changes anything ("Error: Another run is changing this library", exit status 1), and an
// undo afterwards gives back every file byte for byte, also when the first run was killed with
// SIGKILL in the middle, before or after a second run started.
#include "CliRunner.h"
#include "fixing/StaleTemporaryFiles.h"
#include "testsupport/LibraryHolder.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>

namespace {

const QString InUse = QStringLiteral("Error: Another run is changing this library");

// Bytes and times of the music files by path inside the folder, without the temporary files a
// killed write leaves (the next write into their folder removes them).
using Files = std::map<QString, std::pair<QByteArray, QDateTime>>;

Files MusicFiles(const QString& folder) {
    Files files;
    for (const auto& [path, file] : SnapshotFiles(folder))
        if (!IsTagTemporaryFileName(QFileInfo(path).fileName()))
            files[QDir(folder).relativeFilePath(path)] = file;
    return files;
}

// 240 files in 12 album folders that the fix retags and renames; every fourth holds a cover
// picture large enough to make its tag a write of several pages.
void WriteLibrary(const QString& folder) {
    for (int album = 0; album < 12; ++album)
        for (int track = 0; track < 20; ++track) {
            Mp3Fixture f(track % 2 == 0 ? 3 : 4);
            f.Text("TPE1", QStringLiteral("Band %1").arg(album))
                .Text("TIT2", QStringLiteral("Song %1").arg(track))
                .Text("TALB", QStringLiteral("Album %1").arg(album))
                .Text("TRCK", QString::number(track + 1));
            if (track % 4 == 0)
                f.Picture(3, "image/jpeg", QByteArray(12000, char('A' + track)));
            // A frame of its own in the audio, so that no two files are alike.
            QByteArray bytes = f.AudioFrames(4).Bytes();
            bytes.insert(f.TagBytes().size(),
                         "\xFF\xFB\x90\x64" + QByteArray::number(album * 100 + track));
            QFile file(QStringLiteral("%1/album %2/%3.mp3").arg(folder).arg(album).arg(track));
            QDir().mkpath(QFileInfo(file).path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
}

std::unique_ptr<QProcess> Start(CliRunner& cli, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(cli.Environment());
    process->start(QStringLiteral(QUENLOR_CLI_PATH), args);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// Every run since the library was written, undone by one undo of the oldest (the newer runs on
// its files first): back to the first bytes, names and times.
void ExpectUndoGivesBack(const CliRunner& cli, const QString& music, const Files& start) {
    const QStringList runs = cli.Run({"history"}).OutLines();
    if (!runs.isEmpty()) { // else no run changed a file
        const CliRunner::Result r = cli.Run({"undo", runs.last().section(u',', 0, 0).remove(u'"')});
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    }
    EXPECT_EQ(MusicFiles(music), start);
}

class OverlappingRuns : public testing::Test {
protected:
    // One uninterrupted fix, timed, and what it leaves.
    static void SetUpTestSuite() {
        TempDir dir;
        WriteLibrary(dir.File("music"));
        QElapsedTimer timer;
        timer.start();
        const CliRunner::Result r = CliRunner().Run({"fix", dir.File("music")});
        FullRunMs = timer.elapsed();
        ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        *Fixed = MusicFiles(dir.File("music"));
    }

    OverlappingRuns() { WriteLibrary(Music()); }
    QString Music() const { return dir.File("music"); }

    static qint64 FullRunMs;
    static Files* Fixed;
    TempDir dir;
    CliRunner cli;
};

qint64 OverlappingRuns::FullRunMs = 0;
Files* OverlappingRuns::Fixed = new Files;

// Each command that writes music files, while another run holds the library (a folder inside
// it, or one around it): refused before it reads a file, nothing changed, nothing journalled.
TEST_F(OverlappingRuns, EveryWritingCommandIsRefusedWhileAnotherRunHoldsTheLibrary) {
    const QString song = Music() + "/album 3/7.mp3";
    const struct {
        QStringList Args;
        QString Held;
    } commands[] = {
        {{"fix", Music()}, Music() + "/album 3"},
        {{"edit", "set-genre", "Jazz", Music() + "/album 3", Music() + "/album 4"}, Music()},
        {{"tag", "--title", "Retitled", song}, Music()},
        {{"undo"}, Music() + "/album 11"},
    };
    ASSERT_EQ(cli.Run({"fix", Music() + "/album 11"}).ExitCode, 0);
    const QStringList runs = cli.Run({"history"}).OutLines();
    const Files before = MusicFiles(Music());
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Args.join(u' ').toStdString());
        LibraryHolder other(command.Held);
        ASSERT_TRUE(other.Held());
        const CliRunner::Result r = cli.Run(command.Args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.ErrLines(), QStringList{InUse});
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(MusicFiles(Music()), before);
        EXPECT_EQ(cli.Run({"history"}).OutLines(), runs);
    }
    // Its plan changes nothing and claims nothing.
    LibraryHolder other(Music());
    ASSERT_TRUE(other.Held());
    const CliRunner::Result r = cli.Run({"fix", "--dry-run", Music()});
    EXPECT_EQ(r.ExitCode, 3) << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains(InUse));
}

// Two fixes started at once over the same library: one fixes it, the other is refused before it
// changes anything; an undo of the run gives back every file.
TEST_F(OverlappingRuns, OfTwoFixesStartedAtOnceOneChangesTheFilesAndTheOtherIsRefused) {
    ASSERT_FALSE(Fixed->empty());
    const Files start = MusicFiles(Music());
    const auto first = Start(cli, {"fix", Music()});
    const auto second = Start(cli, {"fix", Music()});
    ASSERT_TRUE(first->waitForFinished(60000));
    ASSERT_TRUE(second->waitForFinished(60000));
    QProcess& refused = first->exitCode() == 0 ? *second : *first;
    EXPECT_EQ(std::min(first->exitCode(), second->exitCode()), 0);
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(refused.readAllStandardError()).trimmed(), InUse);
    EXPECT_TRUE(refused.readAllStandardOutput().isEmpty());
    EXPECT_EQ(cli.Run({"history"}).OutLines().size(), 1);
    // What one fix alone leaves, but for the times, which are those of each run's own writes.
    Files fixed = MusicFiles(Music());
    for (auto& [name, file] : fixed)
        if (Fixed->count(name))
            file.second = Fixed->at(name).second;
    EXPECT_EQ(fixed, *Fixed);
    ExpectUndoGivesBack(cli, Music(), start);
}

struct Overlap {
    const char* Name;
    bool SecondAfterTheKill; // else the second run starts while the first one runs
    friend void PrintTo(const Overlap& o, std::ostream* os) { *os << o.Name; }
};

class KilledAmidOverlappingRuns : public OverlappingRuns,
                                  public testing::WithParamInterface<Overlap> {};

// The first fix killed at a random moment, with a second fix started right after the kill or
// while the first still ran: the second fixes the library when the first is gone (its lock
// went with it) and is refused while it runs; either way one undo of the first run's journal,
// the newer run's files first, gives back every file.
TEST_P(KilledAmidOverlappingRuns, OneUndoGivesBackEveryFile) {
    ASSERT_GT(FullRunMs, 0);
    const bool afterTheKill = GetParam().SecondAfterTheKill;
    std::mt19937 rng(afterTheKill ? 20270115 : 20270116);
    std::uniform_int_distribution<qint64> delayMs(0, FullRunMs);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempDir trialDir;
        const QString music = trialDir.File("music");
        WriteLibrary(music);
        const Files start = MusicFiles(music);
        CliRunner runner;
        const auto first = Start(runner, {"fix", music});
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        std::unique_ptr<QProcess> second;
        if (!afterTheKill) {
            second = Start(runner, {"fix", music});
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        }
        ::kill(pid_t(first->processId()), SIGKILL);
        ASSERT_TRUE(first->waitForFinished(60000));
        if (afterTheKill)
            second = Start(runner, {"fix", music});
        ASSERT_TRUE(second->waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(second->readAllStandardError());
        // Started after the kill, it finds the library free; before, it may find it held.
        if (afterTheKill || second->exitCode() == 0) {
            EXPECT_EQ(second->exitCode(), 0) << said.toStdString();
        } else {
            EXPECT_EQ(second->exitCode(), 1);
            EXPECT_EQ(said.trimmed(), InUse);
        }
        std::printf("trial %d: the second run %s\n", trial,
                    second->exitCode() == 0 ? "ran" : "was refused");
        ExpectUndoGivesBack(runner, music, start);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledAmidOverlappingRuns,
                         testing::Values(Overlap{"SecondStartedAfterTheKill", true},
                                         Overlap{"SecondStartedBeforeTheKill", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
