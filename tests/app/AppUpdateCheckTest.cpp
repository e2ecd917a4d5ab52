/*
 * Tests TAppUpdateCheck against a local test web server, with a scripted UI that records each
 * message and answers questions from a queue. The server hosts a description file, release notes
 * and a 3000-byte installer. The tests cover version comparison, a description without a version,
 * a failed fetch reported in one message, an unreachable server, the digest check that guards a
 * download, and a cancelled download. Each test first fetches a description with Execute, then
 * calls Download into the target folder, and then checks the files that were left.
 */
#include "app/AppUpdateCheck.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ScriptedUiPort.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestWebServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <gtest/gtest.h>

namespace {

const QByteArray Installer(3000, 'i');

class AppUpdateCheckTest : public testing::Test {
protected:
    TempDir Dir;
    // Dir is declared first, so it exists when the server is given its web folder; members are
    // built in declaration order.
    TestWebServer Server{Dir.Path() + "/web"};
    ScriptedUiPort Ui;
    TAppUpdateCheck Check{Ui};
    QString Target = Dir.Path() + "/target";

    void SetUp() override {
        ASSERT_TRUE(Server.Running());
        QDir().mkpath(Target);
        Server.Serve("notes.txt", "Better tags.\r\n");
        Server.Serve("setup.bin", Installer);
        // The description is fetched from /files/, while Keys points the installer at /slow/,
        // which the cancel test relies on to stop it mid-transfer.
        Check.UpdateFileURL = Server.Url("/files/TessalyUpdates.txt");
        Check.UpdatePageURL = "https://maker.example/";
        Check.Version = "2.05.03";
    }
    void Describe(const QByteArray& keys) {
        // The keys sit under a section header; each value line ends with "\r\n".
        Server.Serve("TessalyUpdates.txt", "[Quenlor]\r\n" + keys);
    }
    QByteArray Keys(const QString& version, const QByteArray& extra = {}) const {
        return "Version=" + version.toUtf8() +
               "\r\nReadmeFileURL=" + Server.Url("/files/notes.txt").toUtf8() +
               "\r\nDownloadFileURL64=" + Server.Url("/slow/setup.bin").toUtf8() + "\r\n" + extra;
    }
    QStringList TargetFiles() const {
        // Hidden files are listed too, so a leftover partial file would still fail the
        // empty-folder checks.
        return QDir(Target).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(AppUpdateCheckTest, NewerEqualAndOlderVersions) {
    struct Case {
        const char* Running;
        const char* Advertised;
        bool Newer;
    };
    for (const Case& c : {Case{"2.05.03", "2.05.04", true}, Case{"2.05.03", "2.05.03", false},
                          Case{"2.05.04", "2.05.03", false}, Case{"9.99.99", "10.00.00", true}}) {
        // Messages are cleared for each case, so the check below sees only that case's messages.
        Ui.Messages.clear();
        Check.Version = c.Running;
        Describe(Keys(c.Advertised));
        EXPECT_EQ(Check.Execute(false), c.Newer) << c.Running << " " << c.Advertised;
        EXPECT_EQ(Check.Description().Version, c.Advertised);
        EXPECT_EQ(Check.ReleaseNotes(), "Better tags.\r\n");
        EXPECT_EQ(Check.Description().DownloadFileURL, Server.Url("/slow/setup.bin"));
        // "No new versions" is an Information message shown only when the advertised version is
        // not newer.
        EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Information),
                  c.Newer ? QStringList() : QStringList{"There are no new versions available."});
    }
}

TEST_F(AppUpdateCheckTest, WithoutAVersionThePageIsOffered) {
    QStringList opened;
    Check.OpenWebPage = [&](const QString& page) { opened << page; };
    // The page comes from the description's UpdatePageURL, not from the one set in SetUp.
    Describe("UpdatePageURL=https://maker.example/news\r\n");
    Ui.Answers.enqueue(true);
    EXPECT_FALSE(Check.Execute(false));
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Question),
              QStringList{"There are no advertised versions available.\nDo you want to open the "
                          "update web page?"});
    EXPECT_EQ(opened, QStringList{"https://maker.example/news"});
    // A description that cannot be fetched leaves the version empty too, and the reason in
    // the notes; with noMessages nothing is asked.
    Check.UpdateFileURL = Server.Url("/status/404");
    EXPECT_FALSE(Check.Execute(true));
    EXPECT_EQ(Check.ReleaseNotes(),
              "The update information could not be fetched. The server answered 404 Not Found.");
    // The question count stays at one because noMessages suppresses the second question.
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Question).size(), 1);
}

TEST_F(AppUpdateCheckTest, AFailedFetchSaysWhyInOneMessageNotAsNoNewVersion) {
    QStringList opened;
    Check.OpenWebPage = [&](const QString& page) { opened << page; };
    Check.UpdateFileURL = Server.Url("/status/404");
    const QString failure =
        "The update information could not be fetched. The server answered 404 Not Found.";
    // With the update page known the one message offers it.
    Ui.Answers.enqueue(true);
    EXPECT_FALSE(Check.Execute(false));
    EXPECT_TRUE(Check.DescriptionFailed());
    EXPECT_EQ(Check.DescriptionFailure(), failure);
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Question),
              QStringList{failure + "\nDo you want to open the update web page?"});
    // One question is the only message: no separate error and no "no new versions" text.
    EXPECT_EQ(Ui.Messages.size(), 1);
    EXPECT_EQ(opened, QStringList{"https://maker.example/"});
    // Without one, the error alone: never "There are no new versions available.".
    Ui.Messages.clear();
    Check.UpdatePageURL.clear();
    EXPECT_FALSE(Check.Execute(false));
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error), QStringList{failure});
    EXPECT_EQ(Ui.Messages.size(), 1);
}

TEST_F(AppUpdateCheckTest, AnUnreachableServerGetsTheSameAnswerEveryTime) {
    // Port 1 on the loopback address is expected to refuse the connection.
    Check.UpdateFileURL = "http://127.0.0.1:1/TessalyUpdates.txt";
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Check.Execute(false));
    const QStringList asked = Ui.Texts(ScriptedUiPort::Kind::Question);
    ASSERT_EQ(Ui.Messages.size(), 4);
    ASSERT_EQ(asked.size(), 4);
    EXPECT_TRUE(asked[0].startsWith(
        "The update information could not be fetched. The server could not be reached: "))
        << asked[0].toStdString();
    // All four answers must be the same text.
    EXPECT_EQ(asked, QStringList(4, asked[0]));
}

TEST_F(AppUpdateCheckTest, WithoutADigestNothingIsDownloaded) {
    Describe(Keys("3.00.00"));
    ASSERT_TRUE(Check.Execute(false));
    EXPECT_EQ(Check.Download(Target), "");
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              QStringList{"The new version is not downloaded: the update information gives no "
                          "digest (SHA-256, SHA-1 or MD5) to check the installer against."});
    EXPECT_EQ(TargetFiles(), QStringList());
    // Without a digest, the installer is not even requested from the server.
    EXPECT_TRUE(Server.Requests().filter("setup.bin").isEmpty()) << "nothing is fetched";
    EXPECT_EQ(Check.View().Status, "Failed: no digest to check the file against");
}

TEST_F(AppUpdateCheckTest, TheInstallerIsKeptOnlyWhenItsDigestMatches) {
    const QByteArray sha256 = QCryptographicHash::hash(Installer, QCryptographicHash::Sha256);
    const QByteArray md5 = QCryptographicHash::hash(Installer, QCryptographicHash::Md5);
    // The strongest digest given decides: a right MD5 does not save a wrong SHA-256.
    Describe(Keys("3.00.00",
                  "SHA256Hash=" + QByteArray(64, '0') + "\r\nMD5Hash=" + md5.toHex() + "\r\n"));
    ASSERT_TRUE(Check.Execute(false));
    EXPECT_EQ(Check.Download(Target), "");
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              QStringList{"The downloaded file is corrupted."});
    EXPECT_EQ(TargetFiles(), QStringList());

    // Upper-case hex is accepted for the digest.
    Describe(Keys("3.00.00", "SHA256Hash=" + sha256.toHex().toUpper() + "\r\n"));
    ASSERT_TRUE(Check.Execute(false));
    EXPECT_EQ(Check.Download(Target), Target + "/setup.bin");
    EXPECT_EQ(Dir.Read("target/setup.bin"), Installer);
    EXPECT_EQ(TargetFiles(), QStringList{"setup.bin"});
}

TEST_F(AppUpdateCheckTest, ACancelledDownloadLeavesNoFile) {
    const QByteArray sha1 = QCryptographicHash::hash(Installer, QCryptographicHash::Sha1);
    Describe(Keys("3.00.00", "SHA1Hash=" + sha1.toHex() + "\r\n"));
    ASSERT_TRUE(Check.Execute(false));
    // Abort runs from inside the event processing that the download triggers, so the transfer is
    // stopped while it is under way.
    Ui.OnPendingEvents = [&] { Check.Abort(); };
    EXPECT_EQ(Check.Download(Target), "");
    EXPECT_EQ(Ui.Texts(ScriptedUiPort::Kind::Error),
              QStringList{"The new version could not be downloaded. The transfer was stopped."});
    EXPECT_EQ(TargetFiles(), QStringList());
}

} // namespace
