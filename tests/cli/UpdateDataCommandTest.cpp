/*
 * Runs the update-data command against a local TestWebServer and checks what it prints, which data
 * files it replaces and what it logs. Each test writes the update list Quenlor.def into the
 * runner's data folder, one entry per line as a name, a tab and a URL on the server. Most tests
 * first let "options list" seed that folder with its own files. The environment drops the variable
 * naming a trusted CA file, so HTTPS fails unless a test sets it, and sets the test HTTP timeout
 * to 1, the second that the stall and drip reasons name. Results are read back through Genres,
 * LogLines and folder snapshots.
 */
#include "CliRunner.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestWebServer.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Both lines are compared whole against stderr lines, so their wording must match the tool's
// exactly.
const QString Success = "Information: The update has been completed successfully. All files are "
                        "up-to-date.";
const QString NotComplete = "Error: The update has not been completed successfully. One or more "
                            "files may not be up-to-date.";

// A genre list long enough to be taken for one.
QByteArray GenreList() {
    // The list has 22 lines in all: two named genres plus "Genre 1" to "Genre 20", each ended by
    // CRLF.
    QByteArray bytes = "Rock\r\nChillwave\r\n";
    for (int i = 1; i <= 20; ++i)
        bytes += "Genre " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// The command-line tool over a data folder whose update list names files on a local server.
class UpdateDataCommand : public testing::Test {
protected:
    CliRunner Cli;
    TempDir Web;
    // Declared after Web, so the folder exists when the server is built from its path; members are
    // built in the order they are declared.
    TestWebServer Server{Web.Path()};

    void SetUp() override {
        ASSERT_TRUE(Server.Running());
        // Dropped so that HTTPS is untrusted unless a test sets a CA file itself.
        Cli.Environment().remove("VARNHOLM_TEST_CA_FILE");
        Cli.Environment().insert("VARNHOLM_TEST_HTTP_TIMEOUT", "1");
    }
    // Lines are joined with CRLF, with none after the last, and the data folder is made first when
    // no run has created it yet. An entry may end in "|" and a file name, as in the first test.
    void UpdateList(const QStringList& lines) {
        QFile file(Cli.DataFolder() + "/Quenlor.def");
        ASSERT_TRUE(QFileInfo(Cli.DataFolder()).isDir() || QDir().mkpath(Cli.DataFolder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join("\r\n").toUtf8());
    }
    // A file that cannot be opened reads as empty, so a missing genre list compares equal to an
    // empty array.
    QByteArray Genres() const {
        QFile file(Cli.DataFolder() + "/MP3Genres.def");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The activity log lives under the runner's home. Empty lines are dropped, and a missing log
    // gives no lines.
    QStringList LogLines() const {
        QFile file(Cli.Home().File("state/Tessaly/Varnholm/Quenlor.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }
};

// The served genre list differs from the seeded one, so it replaces it and the old text is kept as
// MP3Genres.~def. A second run finds the file equal to the served one and must leave the folder's
// snapshot unchanged, so not even the backup is rewritten.
TEST_F(UpdateDataCommand, ReplacesChangedFilesAndSaysSo) {
    ASSERT_EQ(Cli.Run({"options", "list"}).ExitCode, 0); // seeds the data folder
    const QByteArray seeded = Genres();
    Server.Serve("MP3Genres.def", GenreList());
    UpdateList({"Genres\t" + Server.Url("/files/MP3Genres.def") + "|MP3Genres.def"});
    const CliRunner::Result r = Cli.Run({"update-data"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.ErrLines(), QStringList{Success});
    EXPECT_EQ(Genres(), GenreList());
    QFile backup(Cli.DataFolder() + "/MP3Genres.~def");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), seeded);
    // Again: nothing differs, nothing is written.
    const FileSnapshot before = SnapshotFiles(Cli.DataFolder());
    EXPECT_EQ(Cli.Run({"update-data"}).ExitCode, 0);
    EXPECT_EQ(SnapshotFiles(Cli.DataFolder()), before);
}

TEST_F(UpdateDataCommand, EachFailedEntryIsListedWithItsReasonAndLogged) {
    ASSERT_EQ(Cli.Run({"options", "list"}).ExitCode, 0);
    const QByteArray seeded = Genres();
    Server.Serve("MP3ArtistExceptions.def", "AC/DC\r\n");
    Server.Serve("MP3Genres.def", "<html><head><title>Login</title></head></html>\r\n");
    // The file is 16 MiB plus one byte (16,777,217), one byte past the limit that the reason
    // names.
    Server.Serve("Big.def", QByteArray(16 * 1024 * 1024 + 1, 'a'));
    // The file is 207 bytes, served through /drip, which the expected reason shows arrives at less
    // than 1 KB/sec.
    Server.Serve("Drip.def", "Entry\r\n" + QByteArray(200, 'x'));
    struct Entry {
        QString Name;
        QString Path;
        QString Reason;
    };
    // In the order of the options' check list, which sorts the entries by name.
    const Entry entries[] = {
        {"Artists", "/files/MP3ArtistExceptions.def", ""},
        {"Broken", "/status/404", "The server answered 404 Not Found."},
        {"Drip", "/drip/Drip.def", "The server sent less than 1 KB/sec for 1 second."},
        {"Failing", "/status/500", "The server answered 500 Internal Server Error."},
        {"Large", "/files/Big.def", "The file is too large: more than 16"},
        {"Login", "/html/MP3Genres.def",
         "The received file is a web page (HTML), not a data file."},
        {"Loop", "/loop", "The server redirected more than 5 times."},
        {"Stalled", "/stall", "The server sent nothing for 1 second."},
    };
    // These entries have no "|" part; Artists still lands in MP3ArtistExceptions.def, as checked
    // at the end.
    QStringList list;
    for (const Entry& e : entries)
        list << e.Name + "\t" + Server.Url(e.Path);
    UpdateList(list);
    const CliRunner::Result r = Cli.Run({"update-data"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    const QStringList err = r.ErrLines();
    const QStringList logged = LogLines();
    // stderr has eight lines: the NotComplete header and one line per failing entry. The log holds
    // only the seven failures, because the successful Artists entry adds nothing.
    ASSERT_EQ(err.size(), 8) << r.Err.toStdString();
    ASSERT_EQ(logged.size(), 7) << logged.join("\n").toStdString();
    EXPECT_EQ(err[0], NotComplete);
    // failed counts the failures so far and indexes both lists, with err offset by one for the
    // header: Broken is err[1] and logged[0], Stalled is err[7] and logged[6]. Each stderr line is
    // indented by seven spaces.
    int failed = 0;
    for (const Entry& e : entries) {
        if (e.Reason.isEmpty())
            continue;
        // The reason of the oversized file names the limit in the user's number format.
        EXPECT_TRUE(err[1 + failed].startsWith("       " + e.Name + ": " + e.Reason))
            << err[1 + failed].toStdString();
        EXPECT_TRUE(logged[failed].startsWith("Data file not updated // Entry=" + e.Name +
                                              " // Source=" + Server.Url(e.Path) + " // " +
                                              e.Reason))
            << logged[failed].toStdString();
        ++failed;
    }
    EXPECT_EQ(Genres(), seeded) << "the login page must not replace the genre list";
    QFile artists(Cli.DataFolder() + "/MP3ArtistExceptions.def");
    ASSERT_TRUE(artists.open(QIODevice::ReadOnly));
    EXPECT_EQ(artists.readAll(), "AC/DC\r\n");
}

// No update list is written here, so the tool reads the one in place. The message must end with
// the path of Quenlor.def, and not one request may reach the server.
TEST_F(UpdateDataCommand, NothingSetUpForUpdatingExitsWithOne) {
    // The update list as shipped has no active entry.
    const CliRunner::Result r = Cli.Run({"update-data"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "");
    ASSERT_EQ(r.ErrLines().size(), 1) << r.Err.toStdString();
    EXPECT_TRUE(r.ErrLines()[0].startsWith(
        "Warning: No data file is set up for updating. The files to update are checked on the "
        "Options page \"Update Data Files\", which lists the entries of the update list "))
        << r.Err.toStdString();
    EXPECT_TRUE(r.ErrLines()[0].endsWith("/Quenlor.def.")) << r.Err.toStdString();
    EXPECT_TRUE(Server.Requests().isEmpty());
}

// Three runs go against a TLS server. The first has no trusted CA and fails before anything is
// backed up. The second is trusted but sent through a proxy set to the plain server, which refuses
// the CONNECT. The third goes direct and succeeds.
TEST_F(UpdateDataCommand, HttpsNeedsATrustedCertificateAndTheProxyIsHonoured) {
    TempDir secureFolder;
    TestWebServer secure(secureFolder.Path(), TestWebServer::Kind::Tls);
    ASSERT_TRUE(secure.Running());
    secure.Serve("MP3Genres.def", GenreList());
    ASSERT_EQ(Cli.Run({"options", "list"}).ExitCode, 0);
    const QByteArray seeded = Genres();
    UpdateList({"Genres\t" + secure.Url("/files/MP3Genres.def")});
    const CliRunner::Result untrusted = Cli.Run({"update-data"});
    EXPECT_EQ(untrusted.ExitCode, 1);
    EXPECT_TRUE(untrusted.Err.contains("Genres: The server's certificate is not trusted: "))
        << untrusted.Err.toStdString();
    EXPECT_EQ(Genres(), seeded);
    EXPECT_FALSE(QFileInfo::exists(Cli.DataFolder() + "/MP3Genres.~def"));

    Cli.Environment().insert("VARNHOLM_TEST_CA_FILE", secure.CAFile());
    // The plain server refuses tunnels: with the proxy set the request fails there, and its log
    // shows that it went to the proxy.
    for (const QStringList& set :
         {QStringList{"UseProxyServer", "1"}, QStringList{"ProxyAddress", "127.0.0.1"},
          QStringList{"ProxyPort", QString::number(Server.Port())}})
        ASSERT_EQ(Cli.Run(QStringList{"options", "set"} + set).ExitCode, 0);
    EXPECT_EQ(Cli.Run({"update-data"}).ExitCode, 1);
    // The plain server records each request as method, tab and target. Exactly one CONNECT to the
    // TLS server's port is expected.
    EXPECT_EQ(
        Server.Requests().filter("CONNECT\t127.0.0.1:" + QString::number(secure.Port())).size(), 1);
    ASSERT_EQ(Cli.Run({"options", "set", "UseProxyServer", "0"}).ExitCode, 0);
    const CliRunner::Result r = Cli.Run({"update-data"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(Genres(), GenreList());
}

} // namespace
