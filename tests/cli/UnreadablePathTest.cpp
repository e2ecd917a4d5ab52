// A path that names nothing is an input that could not be read, whichever command is given it:
// one "Error:" line names it and the exit status is 1; the paths that can be read are handled all
// the same.
#include "CliRunner.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/QtPrinters.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(UnreadablePath, IsNamedInAnErrorLineByEveryCommandThatReadsPaths) {
    CliRunner cli;
    TempDir music;
    TempDir out;
    const QString song = music.Write(
        "song.mp3",
        Mp3Fixture().Text("TPE1", "Ana").Text("TIT2", "Song").Text("TCON", "Rock").Bytes());
    const QString missing = music.File("missing.mp3");
    const QString exported = out.File("list.csv");
    const struct {
        QStringList Args;
        const char* Printed; // what stdout shows of the file that can be read; "" for nothing
    } cases[] = {
        {{"list", missing, song}, "\"Song\""},
        {{"edit", "set-genre", "Jazz", missing, song}, "\"Jazz\""},
        {{"stats", missing, song}, "\"Ana\""},
        {{"export", exported, missing, song}, ""},
        {{"tag", "--title", "New", missing}, ""},
        {{"show", missing}, ""},
        {{"fix", missing, song}, "\"Song\""}, // last: it renames the song
    };
    const QString error = "Error: Cannot read \"" + missing + "\". No such file or directory";
    for (const auto& c : cases) {
        const std::string command = c.Args.join(' ').toStdString();
        const CliRunner::Result r = cli.Run(c.Args);
        EXPECT_EQ(r.ExitCode, 1) << command << '\n' << r.Err.toStdString();
        EXPECT_EQ(r.ErrLines().count(error), 1) << command << '\n' << r.Err.toStdString();
        EXPECT_TRUE(r.Out.contains(QString::fromUtf8(c.Printed))) << command;
    }
    EXPECT_TRUE(out.Read("list.csv").contains("\"Ana\"")) << "the export wrote the file it read";
    EXPECT_FALSE(QFile::exists(missing)) << "no command made the missing file";
}

} // namespace
