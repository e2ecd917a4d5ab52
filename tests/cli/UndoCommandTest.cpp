// quenlor-cli history and undo: the kept runs listed, a run undone or only shown with --dry-run.
#include "CliRunner.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each test starts from a fresh temporary folder holding music/One.mp3 and music/Two.mp3, both
// tagged with the artist "Band" and the title of their name. It also gets a CliRunner whose data
// folder holds the journal folder.
class UndoCommand : public testing::Test {
protected:
    UndoCommand() {
        for (const char* title : {"One", "Two"})
            dir.Write(QStringLiteral("music/%1.mp3").arg(title),
                      Mp3Fixture(3).Text("TPE1", "Band").Text("TIT2", title).Bytes());
    }
    QString Music() const { return dir.File("music"); }
    QString JournalFolder() const { return cli.DataFolder() + "/journal"; }

    TempDir dir;
    CliRunner cli;
};

// History rows are CSV with the run name first. The later fields checked here are the operation, a
// count that is 2 for these two songs, and "Yes". Row 0 is the newer run.
TEST_F(UndoCommand, ListsRunsNewestFirstAndUndoesTheNewest) {
    const FileSnapshot start = SnapshotFiles(Music());
    EXPECT_EQ(cli.Run({"history"}).OutLines(), QStringList());
    ASSERT_EQ(cli.Run({"fix", Music()}).ExitCode, 0);
    const FileSnapshot fixed = SnapshotFiles(Music());
    ASSERT_NE(fixed, start);
    ASSERT_EQ(cli.Run({"edit", "set-genre", "Jazz", Music()}).ExitCode, 0);
    const FileSnapshot edited = SnapshotFiles(Music());

    const QStringList runs = cli.Run({"history"}).OutLines();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].contains("\"Set Genre\",\"2\",\"Yes\"")) << runs[0].toStdString();
    EXPECT_TRUE(runs[1].contains("\"Fix\",\"2\",\"Yes\"")) << runs[1].toStdString();

    // A dry run shows what the undo would do and changes nothing.
    CliRunner::Result r = cli.Run({"undo", "--dry-run"});
    // A dry run is expected to end with status 3 rather than 0 and to print two rows, the first a
    // "Restored" row. After it the files and the history must be exactly as before.
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_EQ(r.OutLines().size(), 2);
    EXPECT_TRUE(r.OutLines().first().startsWith("\"Restored\","));
    EXPECT_EQ(SnapshotFiles(Music()), edited);
    EXPECT_EQ(cli.Run({"history"}).OutLines(), runs);

    ASSERT_EQ(cli.Run({"undo"}).ExitCode, 0);
    // A plain undo takes only the newest run, so the files return to their state after the fix,
    // not to the start.
    EXPECT_EQ(SnapshotFiles(Music()), fixed);
    // The fix, named by its run: the newer runs on its files are undone first.
    const QString fixRun = runs[1].section(u',', 0, 0).remove(u'"');
    r = cli.Run({"undo", fixRun});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(SnapshotFiles(Music()), start);
    // Two runs and two undos bring the history to four rows, so each undo is listed as a run of
    // its own.
    EXPECT_EQ(cli.Run({"history"}).OutLines().size(), 4);
}

// The fix renames One.mp3 to "Band - One.mp3", and appending four bytes makes that file differ
// from what the run left. The undo must report it on stdout with its current and its old path,
// warn on stderr and exit with 1. It must still put Two.mp3 back under its old name.
TEST_F(UndoCommand, AFileChangedSinceTheRunIsLeftAloneWithExitStatusOne) {
    ASSERT_EQ(cli.Run({"fix", Music()}).ExitCode, 0);
    const QString changed = Music() + "/Band - One.mp3";
    QFile file(changed);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    const CliRunner::Result r = cli.Run({"undo"});
    EXPECT_EQ(r.ExitCode, 1);
    // Rows end in CRLF, so the whole row is matched, line end included.
    EXPECT_TRUE(r.Out.contains("\"Changed since the run\",\"" + changed + "\",\"" + Music() +
                               "/One.mp3\"\r\n"))
        << r.Out.toStdString();
    EXPECT_TRUE(r.Err.contains("Warning: 1 file(s) could not be restored.")) << r.Err.toStdString();
    EXPECT_TRUE(QFile::exists(Music() + "/Two.mp3"));
}

// Status 2 is for calls the command line does not accept: too many arguments, or an option the
// command does not take. A well-formed run name that is not kept, or an undo with no run at all,
// fails with 1 instead.
TEST_F(UndoCommand, WrongCallsAreUsageErrorsAndAnUnknownRunFails) {
    EXPECT_EQ(cli.Run({"undo", "a", "b"}).ExitCode, 2);
    EXPECT_EQ(cli.Run({"undo", "--list"}).ExitCode, 2);
    EXPECT_EQ(cli.Run({"history", "a"}).ExitCode, 2);
    EXPECT_EQ(cli.Run({"history", "--dry-run"}).ExitCode, 2);
    const CliRunner::Result r = cli.Run({"undo", "19990101-000000-000-01"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.contains("no run '19990101-000000-000-01' is kept")) << r.Err.toStdString();
    EXPECT_EQ(cli.Run({"undo"}).ExitCode, 1);
}

// A journal named for a moment after any real run is the newest, so history lists it first and a
// plain undo picks it. Its version 99 is unknown: the row shows 0 files and "No", the undo ends
// with 1, and the fix beneath it is not undone either.
TEST_F(UndoCommand, AJournalOfANewerVersionIsListedAsSuchAndRefused) {
    ASSERT_EQ(cli.Run({"fix", Music()}).ExitCode, 0);
    const FileSnapshot fixed = SnapshotFiles(Music());
    QFile newer(JournalFolder() + "/20991231-000000-000-01.journal");
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write(R"({"k":"run","v":99,"op":"Fix","start":"2099-12-31T00:00:00.000Z"})"
                "\n{\"k\":\"q\"}\n");
    newer.close();
    const QStringList runs = cli.Run({"history"}).OutLines();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].contains("\"Unknown journal version 99\",\"0\",\"No\""))
        << runs[0].toStdString();
    const CliRunner::Result r = cli.Run({"undo"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.contains("journal version 99")) << r.Err.toStdString();
    EXPECT_EQ(SnapshotFiles(Music()), fixed);
}

// A file of gigabytes among the journals (nothing but zeros, or a journal's head followed by
// them) is passed over after its first bytes, not read whole.
TEST_F(UndoCommand, AHugeFileInTheJournalFolderIsNotReadWhole) {
    // Each file is made 3 GiB long (3 << 30 = 3,221,225,472 bytes) with ftruncate, so no data is
    // written. Both names sort before the real run, so they would be the oldest rows.
    ASSERT_EQ(cli.Run({"fix", Music()}).ExitCode, 0);
    for (const char* name :
         {"/00000000-000000-000-01.journal", "/00000000-000000-000-02.journal"}) {
        const QByteArray path = QFile::encodeName(JournalFolder() + name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Only the second file gets a version-3 run header ahead of its zeros.
        if (QByteArray(name).endsWith("02.journal")) {
            const QByteArray head =
                R"({"k":"run","v":3,"op":"Fix","start":"2000-01-01T00:00:00.000Z"})"
                "\n";
            ASSERT_EQ(::write(fd, head.constData(), size_t(head.size())), head.size());
        }
        ASSERT_EQ(::ftruncate(fd, qint64(3) << 30), 0); // sparse: no disk used
        ::close(fd);
    }
    // The all-zero file yields no row. The one with a header followed by zeros is listed as an
    // interrupted fix with 0 files and "No".
    const QStringList runs = cli.Run({"history"}).OutLines();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].contains("\"Fix\",\"2\",\"Yes\"")) << runs[0].toStdString();
    EXPECT_TRUE(runs[1].contains("\"Fix (interrupted)\",\"0\",\"No\"")) << runs[1].toStdString();
}

// A fix on a file system mounted read-only changes nothing, says so, and leaves no run that
// history would offer to undo. Mounting needs root: elsewhere the test is skipped.
TEST_F(UndoCommand, AFixOnAReadOnlyMountLeavesNoRun) {
    // A 4 MiB tmpfs is mounted on a folder inside the temporary folder, filled, then remounted
    // read-only before the fix runs. The helper runs a shell command with its error output
    // discarded and reports whether it exited with 0.
    const QString mount = dir.File("mount");
    QDir().mkpath(mount);
    const auto run = [](const QString& command) {
        return std::system(QFile::encodeName(command + " 2>/dev/null").constData()) == 0;
    };
    if (::geteuid() != 0 || !run("mount -t tmpfs -o size=4m tmpfs '" + mount + "'"))
        GTEST_SKIP() << "mounting a file system needs root";
    for (const char* title : {"One", "Two"})
        dir.Write(QStringLiteral("mount/%1.mp3").arg(title),
                  Mp3Fixture(3).Text("TPE1", "Band").Text("TIT2", title).Bytes());
    const FileSnapshot start = SnapshotFiles(mount);
    // If the remount fails, the mount is undone before skipping, so the temporary folder is not
    // left with a file system mounted on it.
    if (!run("mount -o remount,ro '" + mount + "'")) {
        run("umount '" + mount + "'");
        GTEST_SKIP() << "the file system could not be made read-only";
    }
    const CliRunner::Result r = cli.Run({"fix", mount});
    EXPECT_EQ(SnapshotFiles(mount), start);
    // The mount is undone as soon as the snapshot has been compared, before the remaining checks.
    run("umount '" + mount + "'");
    EXPECT_EQ(r.ExitCode, 1) << r.Err.toStdString();
    EXPECT_EQ(cli.Run({"history"}).OutLines(), QStringList());
    // Beyond history showing nothing, no journal file may be left in the folder at all.
    EXPECT_TRUE(QDir(JournalFolder()).entryList({"*.journal"}, QDir::Files).isEmpty());
}

} // namespace
