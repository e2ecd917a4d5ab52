// quenlor-cli edit killed (SIGKILL) while it writes a file through a hidden temporary copy
// leaves the copy behind; the next run that writes into the folder, an edit, a tag or the undo
// of the killed run, removes it.
#include "CliRunner.h"
#include "testsupport/Mp3Fixture.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int Files = 6;
constexpr int Attempts = 10;

bool IsTemporary(const QString& name) {
    return name.startsWith(".varnholm-") && name.endsWith(".tmp");
}

QStringList Temporaries(const QString& folder) {
    return QDir(folder).entryList({".varnholm-*.tmp"}, QDir::Files | QDir::Hidden);
}

// Tags without padding, so that the edit's longer titles no longer fit and every file is written
// anew through a temporary copy beside it; audio of about a megabyte keeps the copy there for a
// while.
QMap<QString, QByteArray> WriteAlbum(const TempDir& music) {
    QMap<QString, QByteArray> files;
    for (int i = 0; i < Files; ++i) {
        const QString name = QStringLiteral("%1.mp3").arg(i);
        files[name] = Mp3Fixture()
                          .Text("TPE1", "Artist")
                          .Text("TIT2", QStringLiteral("Song %1").arg(i))
                          .AudioFrames(2500)
                          .Bytes();
        music.Write(name, files[name]);
    }
    return files;
}

// Runs the edit and kills it as soon as a temporary copy appears in the folder; whether one
// was left behind.
bool KillTheEditWhileItCopies(CliRunner& cli, const QString& folder) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);
    QProcess process;
    process.setProcessEnvironment(cli.Environment());
    process.start(QStringLiteral(QUENLOR_CLI_PATH),
                  {"edit", "add-suffix", QString(300, u'x'), folder});
    EXPECT_TRUE(process.waitForStarted());
    bool seen = false;
    while (!seen && !process.waitForFinished(0)) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        alignas(inotify_event) char events[4096];
        const ssize_t size = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            seen = seen || (event->len > 0 && IsTemporary(QFile::decodeName(event->name)));
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (seen)
        ::kill(pid_t(process.processId()), SIGKILL);
    EXPECT_TRUE(process.waitForFinished(60000));
    ::close(watch);
    return !Temporaries(folder).isEmpty();
}

struct NextRun {
    const char* Name;
    std::function<QStringList(const QString& folder)> Args;
    bool FilesAsBefore; // the killed edit is undone
};
void PrintTo(const NextRun& run, std::ostream* os) {
    *os << run.Name;
}

class InterruptedEdit : public testing::TestWithParam<NextRun> {};

TEST_P(InterruptedEdit, TheNextRunInTheFolderRemovesTheCopyLeftBehind) {
    const NextRun& next = GetParam();
    bool left = false;
    for (int attempt = 0; attempt < Attempts && !left; ++attempt) {
        CliRunner cli;
        TempDir music;
        const QMap<QString, QByteArray> before = WriteAlbum(music);
        left = KillTheEditWhileItCopies(cli, music.Path());
        if (!left)
            continue; // the kill came after the copy had taken its file's place
        const CliRunner::Result r = cli.Run(next.Args(music.Path()));
        EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
        EXPECT_EQ(Temporaries(music.Path()), QStringList());
        if (next.FilesAsBefore) {
            for (auto it = before.begin(); it != before.end(); ++it)
                EXPECT_EQ(music.Read(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_TRUE(left) << "no kill of " << Attempts << " left a temporary copy behind";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InterruptedEdit,
    testing::Values(NextRun{"Edit",
                            [](const QString& folder) {
                                return QStringList{"edit", "clear-comments", folder};
                            },
                            false},
                    NextRun{"Tag",
                            [](const QString& folder) {
                                return QStringList{"tag", "--title", "New", folder + "/0.mp3"};
                            },
                            false},
                    NextRun{"Undo", [](const QString&) { return QStringList{"undo"}; }, true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
