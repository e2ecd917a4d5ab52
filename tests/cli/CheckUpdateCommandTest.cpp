/*
 * Runs the check-update command through CliRunner against a local TestWebServer, with the
 * VARNHOLM_UPDATE_FILE_URL environment variable naming where the update description is fetched
 * from. The tests cover a version reported as nothing new, a newer version printed with its
 * fetched notes and downloaded against its SHA-256 digest, an installer refused for lack of any
 * digest, and description sources that cannot be fetched. Each test has its own runner, web folder
 * and server, so nothing carries over between tests.
 */
#include "CliRunner.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestWebServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// The first description gives version 0.01.00, which the command reports as no newer version, on
// standard error only.
TEST(CheckUpdateCommand, PrintsANewerVersionAndDownloadsItVerified) {
    CliRunner cli;
    TempDir web;
    TestWebServer server(web.Path());
    ASSERT_TRUE(server.Running());
    const QByteArray installer(2048, 'x');
    server.Serve("setup.bin", installer);
    server.Serve("notes.txt", "Version 99 notes\r\n");
    cli.Environment().insert("VARNHOLM_UPDATE_FILE_URL", server.Url("/files/TessalyUpdates.txt"));
    server.Serve("TessalyUpdates.txt", "[Quenlor]\r\nVersion=0.01.00\r\n");
    CliRunner::Result r = cli.Run({"check-update"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.ErrLines(), QStringList{"Information: There are no new versions available."});
    EXPECT_EQ(r.Out, "");

    // Serving the same name again replaces its content. The digest is the hex SHA-256 of the exact
    // bytes served as setup.bin, so the download in the third run matches; the notes text becomes
    // the second output line.
    server.Serve(
        "TessalyUpdates.txt",
        "[Quenlor]\r\nVersion=99.00.00\r\nReadmeFileURL=" +
            server.Url("/files/notes.txt").toUtf8() +
            "\r\nDownloadFileURL=" + server.Url("/files/setup.bin").toUtf8() + "\r\nSHA256Hash=" +
            QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\r\n");
    r = cli.Run({"check-update"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.OutLines(), (QStringList{"Version: 99.00.00", "Version 99 notes"}));

    // The folder is created beforehand so the listing can check that the download left setup.bin
    // alone in it.
    const QString folder = cli.Home().File("data/Downloaded Installations");
    ASSERT_TRUE(QDir().mkpath(folder));
    r = cli.Run({"check-update", "--download"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_EQ(r.OutLines().last(), "Downloaded: " + folder + "/setup.bin");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.bin"});
}

// With no ReadmeFileURL only the version line is printed, and with no digest entry the installer
// is refused with exit code 1 and nothing is kept.
TEST(CheckUpdateCommand, AnInstallerWithoutADigestIsNotKept) {
    CliRunner cli;
    TempDir web;
    TestWebServer server(web.Path());
    ASSERT_TRUE(server.Running());
    server.Serve("setup.bin", QByteArray(2048, 'x'));
    server.Serve("TessalyUpdates.txt", "[Quenlor]\r\nVersion=99.00.00\r\nDownloadFileURL=" +
                                           server.Url("/files/setup.bin").toUtf8() + "\r\n");
    cli.Environment().insert("VARNHOLM_UPDATE_FILE_URL", server.Url("/files/TessalyUpdates.txt"));
    const QString folder = cli.Home().File("data/Downloaded Installations");
    ASSERT_TRUE(QDir().mkpath(folder));
    const CliRunner::Result r = cli.Run({"check-update", "--download"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.OutLines(), QStringList{"Version: 99.00.00"});
    EXPECT_EQ(r.ErrLines(),
              QStringList{"Error: The new version is not downloaded: the update information gives "
                          "no digest (SHA-256, SHA-1 or MD5) to check the installer against."});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(CheckUpdateCommand, ADescriptionThatCannotBeFetchedIsAnError) {
    CliRunner cli;
    TempDir web;
    TestWebServer server(web.Path());
    ASSERT_TRUE(server.Running());
    // The empty file is served under the web folder's root, where the empty-file case reads it
    // directly as a local path.
    server.Serve("empty.txt", "");
    const struct {
        const char* Case;
        QString Source;
        QString Error;
    } cases[] = {
        {"not found", server.Url("/status/404"),
         "Error: The update information could not be fetched. The server answered 404 Not Found."},
        {"server error", server.Url("/status/500"),
         "Error: The update information could not be fetched. The server answered 500 Internal "
         "Server Error."},
        {"redirection loop", server.Url("/loop"),
         "Error: The update information could not be fetched. The server redirected more than 5 "
         "times."},
        {"empty file", web.File("root/empty.txt"),
         "Error: The update information could not be fetched. The file " +
             web.File("root/empty.txt") + " is empty."},
        {"missing file", web.File("root/missing.txt"),
         "Error: The update information could not be fetched. The file " +
             web.File("root/missing.txt") + " cannot be read: No such file or directory."},
        {"no address", "not an address", "Error: \"not an address\" is an invalid source."},
    };
    // One runner is reused, so each case overwrites the variable left by the one before.
    for (const auto& c : cases) {
        cli.Environment().insert("VARNHOLM_UPDATE_FILE_URL", c.Source);
        const CliRunner::Result r = cli.Run({"--yes", "check-update"});
        EXPECT_EQ(r.ExitCode, 1) << c.Case;
        EXPECT_EQ(r.ErrLines(), QStringList{c.Error}) << c.Case;
        EXPECT_EQ(r.Out, "") << c.Case;
    }
}

} // namespace
