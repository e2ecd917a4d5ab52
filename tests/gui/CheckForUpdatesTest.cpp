/*
 * Drives the Check for Updates command against a local test web server and checks what the user
 * sees. It covers whether a newer version is announced, which description keys win, the messages
 * for fetch failures, the download window's progress, the handed-over installer and its digest
 * check, cancelling, and the proxy path. UpdateSession points the application's update check at
 * the server and replaces its web-page and installer hooks with recorders. Its Check method
 * registers a handler for the modal notification window before triggering the command.
 * DownloadRecorder wraps the check's view-change callback once the download window shows, so every
 * repaint is sampled, and each case builds a fresh session so no state carries over.
 */
#include "GuiSession.h"
#include "GuiTests.h"
#include "ModalWindows.h"
#include "app/AppUpdateCheck.h"
#include "app/Version.h"
#include "gui/DownloadWindow.h"
#include "gui/UpdateNotificationWindow.h"
#include "net/TransferText.h"
#include "testsupport/TestWebServer.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Five kilobytes of filler, so the transfer label moves in whole kilobytes: after 1 KB of 5 KB it
// reads 20%, which the progress test looks for.
const QByteArray Installer(5 * 1024, 'i');
const QString Notes = QStringLiteral("Better tags.");
// The only message expected when a download succeeds and the installer is handed over.
const QString Closing = QStringLiteral("The application will close to start the update.");
// The description's line that lets the installer be verified.
const QByteArray Digest =
    "SHA256Hash=" + QCryptographicHash::hash(Installer, QCryptographicHash::Sha256).toHex() +
    "\r\n";

// Every state the download window painted, in order and without repeats: once the window is
// shown, each change of the check's view is followed by a look at the window's labels.
class DownloadRecorder : public QObject {
public:
    // Filters events for the whole application because the download window is created later,
    // inside the check, and cannot be watched up front.
    explicit DownloadRecorder(TAppUpdateCheck& check) : FCheck(check) {
        qApp->installEventFilter(this);
    }
    QStringList Titles;
    QStringList Files;
    QStringList Statuses;
    QStringList Transfers;
    bool CancelOffered = false;

protected:
    // On each Show of a DownloadWindow, records the title and wraps the check's current
    // OnViewChanged: the earlier callback runs first so the window repaints, then the four labels
    // are read. Returning false lets every event through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<DownloadWindow*>(watched);
        if (window && event->type() == QEvent::Show) {
            Add(Titles, window->windowTitle());
            // Copied before reassignment; capturing the member itself would make the new lambda
            // call itself.
            const std::function<void()> paint = FCheck.OnViewChanged;
            FCheck.OnViewChanged = [this, window, paint] {
                if (paint)
                    paint();
                Add(Files, window->FileLabel()->text());
                Add(Statuses, window->StatusLabel()->text());
                Add(Transfers, window->TransferLabel()->text());
                // Sticky: stays true once Cancel was enabled at any view change, even if it is
                // disabled again later.
                CancelOffered = CancelOffered || window->CancelButton()->isEnabled();
            };
        }
        return false;
    }

private:
    // Drops a value equal to the last recorded one, so many view changes with the same text leave
    // a single entry and the lists compare as sequences of distinct states.
    static void Add(QStringList& seen, const QString& text) {
        if (seen.isEmpty() || seen.last() != text)
            seen << text;
    }
    TAppUpdateCheck& FCheck;
};

// A desktop session whose update check asks a local server; what the notification window
// showed, the pages it opened and the installer it would start are recorded.
struct UpdateSession {
    // Declared before the server so the served folder exists when the server starts and outlives
    // it.
    TempDir web;
    TestWebServer server{web.Path()};
    // Declared after the server, so the session is torn down before the server it talks to.
    Session s;
    // Where the tests expect downloaded installers; the constructor creates it so listing it never
    // fails.
    QString downloads = s.home.File("data/Downloaded Installations");
    QStringList pages;
    QStringList installers;
    // Sampled inside the installer hook to prove the download window is no longer visible when the
    // installer starts.
    bool downloadWindowOpenAtStart = false;
    // The notification window as it was shown: its notes and whether Download was enabled.
    bool notified = false;
    QString notes;
    bool downloadEnabled = false;

    // Serves the notes and the installer, then redirects the check: the description comes from the
    // server, and the hooks record pages and installer paths instead of opening a browser or
    // launching anything.
    UpdateSession() {
        QDir().mkpath(downloads);
        server.Serve("notes.txt", Notes.toUtf8() + "\r\n");
        server.Serve("setup.bin", Installer);
        TAppUpdateCheck& check = s.window->AppUpdate();
        check.UpdateFileURL = server.Url("/files/TessalyUpdates.txt");
        check.UpdatePageURL = "https://maker.example/";
        check.OpenWebPage = [this](const QString& page) { pages << page; };
        check.StartInstaller = [this](const QString& path) {
            installers << path;
            downloadWindowOpenAtStart = Download() && Download()->isVisible();
        };
    }
    // Puts the key lines under a [Quenlor] section header, with CRLF line ends like the keys
    // themselves.
    void Describe(const QByteArray& keys) const {
        server.Serve("TessalyUpdates.txt", "[Quenlor]\r\n" + keys);
    }
    // Builds the usual keys: the version, the notes URL and the wide DownloadFileURL64 on the
    // /slow path, then any extra lines such as a digest. For example Keys("99.00.00") gives three
    // CRLF-ended lines starting with Version=99.00.00.
    QByteArray Keys(const QString& version, const QByteArray& extra = {}) const {
        return "Version=" + version.toUtf8() +
               "\r\nReadmeFileURL=" + server.Url("/files/notes.txt").toUtf8() +
               "\r\nDownloadFileURL64=" + server.Url("/slow/setup.bin").toUtf8() + "\r\n" + extra;
    }
    // F9; the notification window, when it comes, is answered by pressing one of its buttons.
    void Check(const std::function<QPushButton*(UpdateNotificationWindow*)>& press) {
        // Registered before the command is triggered, so it is in place when the notification
        // window opens.
        WhenModal<UpdateNotificationWindow>(s.window.get(), [this, press](auto* window) {
            // Read before any button is pressed, since pressing may close the window.
            notified = true;
            notes = window->Notes()->toPlainText();
            downloadEnabled = window->DownloadButton()->isEnabled();
            QCOMPARE(window->windowTitle(), QStringLiteral("New Version Available"));
            QPushButton* button = press(window);
            button->click();
            // Open Web Page leaves the window open; OK closes it.
            if (window->isVisible())
                window->OKButton()->click();
        });
        // When no newer version is found the handler never runs and notified stays false.
        s.window->Action(TCommand::CheckForUpdates)->trigger();
    }
    // Null once the download window has been destroyed; the progress test relies on that.
    DownloadWindow* Download() const { return s.window->findChild<DownloadWindow*>(); }
    // Hidden files count too, so a leftover partial or temporary file from an aborted download
    // shows up.
    QStringList Downloaded() const {
        return QDir(downloads).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

QPushButton* PressDownload(UpdateNotificationWindow* w) {
    return w->DownloadButton();
}
QPushButton* PressOK(UpdateNotificationWindow* w) {
    return w->OKButton();
}

class CheckForUpdatesTest : public QObject {
    Q_OBJECT
private slots:
    // Older and equal versions both end in the no-new-versions message with no window; only a
    // newer one opens the notification with the notes and an enabled Download button.
    void OnlyANewerVersionIsAnnounced() {
        const struct {
            const char* Case;
            QString Advertised;
            bool Newer;
        } cases[] = {
            {"older", "0.00.01", false},
            {"the same", VersionText(), false},
            {"newer", "99.00.00", true},
        };
        for (const auto& c : cases) {
            UpdateSession u;
            // The command must be available before anything is described.
            QVERIFY(u.s.window->Action(TCommand::CheckForUpdates)->isEnabled());
            u.Describe(u.Keys(c.Advertised));
            u.Check(PressOK);
            QVERIFY2(u.notified == c.Newer, c.Case);
            QCOMPARE(u.s.ui->Messages,
                     c.Newer ? QStringList() : QStringList{"There are no new versions available."});
            if (c.Newer) {
                // The notes file ends in CRLF; the window shows the text with a plain newline.
                QCOMPARE(u.notes, Notes + "\n");
                QVERIFY(u.downloadEnabled);
            }
            QVERIFY(u.Downloaded().isEmpty());
            QVERIFY(u.installers.isEmpty());
        }
    }

    void TheWideKeysComeFirstAndThePageCanBeOpened() {
        UpdateSession u;
        // No wide download key and no plain one: Download stays disabled. The wide page key
        // wins over the plain one.
        u.Describe(
            "Version=99.00.00\r\nReadmeFileURL64=" + u.server.Url("/files/notes.txt").toUtf8() +
            "\r\nReadmeFileURL=" + u.server.Url("/status/404").toUtf8() +
            "\r\nUpdatePageURL64=https://maker.example/wide\r\n"
            "UpdatePageURL=https://maker.example/plain\r\n");
        u.Check([](UpdateNotificationWindow* w) { return w->OpenWebPageButton(); });
        QVERIFY(u.notified);
        QVERIFY(!u.downloadEnabled);
        QCOMPARE(u.notes, Notes + "\n");
        // Exactly one page is opened, from the wide key; neither the plain key nor the session's
        // default page is used.
        QCOMPARE(u.pages, QStringList{"https://maker.example/wide"});
        QVERIFY(u.s.ui->Messages.isEmpty());
    }

    // With no Version key a yes/no question replaces the notification window, and the queued Yes
    // opens the page from the description.
    void WithoutAVersionThePageIsOffered() {
        UpdateSession u;
        u.Describe("UpdatePageURL=https://maker.example/news\r\n");
        u.s.ui->Answers.enqueue(true);
        u.Check(PressOK);
        QVERIFY(!u.notified);
        QCOMPARE(u.s.ui->Messages, QStringList{"There are no advertised versions available.\nDo "
                                               "you want to open the update web page?"});
        QCOMPARE(u.pages, QStringList{"https://maker.example/news"});
    }

    // The description itself answers 404. No answer is queued, so AskYesNo returns false and no
    // page opens.
    void ADescriptionThatCannotBeFetchedIsAnError() {
        UpdateSession u;
        u.s.window->AppUpdate().UpdateFileURL = u.server.Url("/status/404");
        u.Check(PressOK);
        QVERIFY(!u.notified);
        QCOMPARE(u.s.ui->Messages,
                 QStringList{"The update information could not be fetched. The server answered "
                             "404 Not Found.\nDo you want to open the update web page?"});
        QVERIFY(u.pages.isEmpty());
    }

    void EveryPressWithoutANetworkGetsTheSameAnswer() {
        UpdateSession u;
        // A port nobody listens on stands for a machine without a network (a name no resolver
        // knows would wait on the resolver where none answers).
        u.s.window->AppUpdate().UpdateFileURL = "http://127.0.0.1:1/files/TessalyUpdates.txt";
        // Six presses, each checked below for the same message, so no failure is skipped or
        // reworded on a later press.
        for (int press = 0; press < 6; ++press)
            u.Check(PressOK);
        QVERIFY(!u.notified);
        const QStringList& answers = u.s.ui->Messages;
        QCOMPARE(answers.size(), 6);
        QVERIFY2(answers[0].startsWith("The update information could not be fetched. The server "
                                       "could not be reached: "),
                 qPrintable(answers[0]));
        QVERIFY2(answers[0].endsWith(".\nDo you want to open the update web page?"),
                 qPrintable(answers[0]));
        // QStringList(6, x) is six copies of x, so every answer must equal the first.
        QCOMPARE(answers, QStringList(6, answers[0]));
    }

    void DownloadShowsItsProgressAndHandsOverTheVerifiedInstaller() {
        UpdateSession u;
        const QByteArray sha256 = QCryptographicHash::hash(Installer, QCryptographicHash::Sha256);
        // The digest is given under the wide key SHA256Hash64, next to the wide download URL.
        u.Describe(u.Keys("99.00.00", "SHA256Hash64=" + sha256.toHex() + "\r\n"));
        // Created before Check, so its filter sees the download window's first Show.
        DownloadRecorder shown(u.s.window->AppUpdate());
        // F9 again while the installer arrives: refused, the running download goes on.
        bool checkedAgain = false;
        // Called each time the UI processes pending events during the download; the first time the
        // window is visible, F9 is pressed once more.
        u.s.ui->OnPendingEvents = [&] {
            if (!checkedAgain && u.Download() && u.Download()->isVisible()) {
                checkedAgain = true;
                u.s.window->Action(TCommand::CheckForUpdates)->trigger();
            }
        };
        u.Check(PressDownload);
        QVERIFY(checkedAgain);
        // Only one request for the description reached the server, so the second F9 did not start
        // another check.
        QCOMPARE(u.server.Requests().filter("TessalyUpdates.txt").size(), 1);
        QVERIFY(u.notified);
        QCOMPARE(u.s.ui->Messages, QStringList{Closing});
        // The installer is handed over by its path in the downloads folder, named after the last
        // part of its URL.
        QCOMPARE(u.installers, QStringList{u.downloads + "/setup.bin"});
        QCOMPARE(u.Downloaded(), QStringList{"setup.bin"});
        QCOMPARE(u.s.home.Read("data/Downloaded Installations/setup.bin"), Installer);
        QCOMPARE(shown.Titles, QStringList{"Download New Version"});
        QCOMPARE(shown.Files, QStringList{"setup.bin"});
        QCOMPARE(shown.Statuses, (QStringList{"Getting file information", "Downloading file"}));
        QVERIFY(shown.CancelOffered);
        // Before the size is known the label reads 0 of 0; once it is known a percentage is added.
        QCOMPARE(shown.Transfers.mid(0, 2), (QStringList{"0 KB of 0 KB", "0 KB of 5 KB (0%)"}));
        QVERIFY(shown.Transfers.contains("1 KB of 5 KB (20%)"));
        QCOMPARE(shown.Transfers.last(), QStringLiteral("5 KB of 5 KB (100%)"));
        // The window is closed before the installer takes over, and released afterwards.
        QVERIFY(!u.downloadWindowOpenAtStart);
        QVERIFY(!u.Download());
    }

    // The /nolength path answers without a length, so UnknownSize is used as the total and every
    // label, even the last, is formatted against it.
    void WithoutALengthTheSizeIsEstimated() {
        UpdateSession u;
        u.Describe("Version=99.00.00\r\nDownloadFileURL=" +
                   u.server.Url("/nolength/setup.bin").toUtf8() + "\r\n" + Digest);
        DownloadRecorder shown(u.s.window->AppUpdate());
        u.Check(PressDownload);
        QCOMPARE(u.s.ui->Messages, QStringList{Closing});
        QCOMPARE(u.s.home.Read("data/Downloaded Installations/setup.bin"), Installer);
        const qint64 estimate = TAppUpdateCheck::UnknownSize;
        QVERIFY(shown.Transfers.contains(TransferText::Transfer(0, estimate)));
        QCOMPARE(shown.Transfers.last(), TransferText::Transfer(Installer.size(), estimate));
    }

    // In each case no file may remain in the downloads folder and no installer may be started.
    void ACorruptedOrFailedDownloadLeavesNothing() {
        const QByteArray wrong = "SHA256Hash=" + QByteArray(64, '0') + "\r\n";
        const struct {
            const char* Case;
            QString Source;
            QByteArray Digest;
            QString Message;
            QString Status;
        } cases[] = {
            {"digest mismatch", "/slow/setup.bin", wrong, "The downloaded file is corrupted.",
             "Downloading file"},
            {"not found", "/status/404", Digest,
             "The new version could not be downloaded. The server answered 404 Not Found.",
             "Failed: 404 Not Found"},
            {"no digest",
             "/slow/setup.bin",
             {},
             "The new version is not downloaded: the update information gives no digest "
             "(SHA-256, SHA-1 or MD5) to check the installer against.",
             "Failed: no digest to check the file against"},
        };
        for (const auto& c : cases) {
            UpdateSession u;
            u.Describe("Version=99.00.00\r\nDownloadFileURL=" + u.server.Url(c.Source).toUtf8() +
                       "\r\n" + c.Digest);
            u.Check(PressDownload);
            QCOMPARE(u.s.ui->Messages, QStringList{c.Message});
            // A fetch error or missing digest leaves a Failed status; a digest mismatch leaves the
            // status at Downloading file.
            QCOMPARE(u.s.window->AppUpdate().View().Status, c.Status);
            QVERIFY2(u.Downloaded().isEmpty(), c.Case);
            QVERIFY(u.installers.isEmpty());
        }
    }

    // Cancel or closing during the download asks first: Yes aborts and removes the file, No lets
    // the download finish.
    void CancelInTheDownloadWindowLeavesNoFile() {
        const QString question = QStringLiteral("Do you want to cancel the download?");
        const auto cancel = [](DownloadWindow* w) { w->CancelButton()->click(); };
        // Closing the window while it downloads asks as Cancel does.
        const auto close = [](DownloadWindow* w) { w->close(); };
        const struct {
            const char* Case;
            std::function<void(DownloadWindow*)> Stop;
            bool Yes;
        } cases[] = {
            {"Cancel, Yes", cancel, true},
            {"closing the window, Yes", close, true},
            {"Cancel, No", cancel, false},
        };
        for (const auto& c : cases) {
            UpdateSession u;
            u.Describe(u.Keys("99.00.00", Digest));
            u.s.ui->Answers.enqueue(c.Yes);
            int stops = 0;
            // Stops once, only after some bytes have arrived and while Cancel is enabled, so the
            // question comes mid-transfer.
            u.s.ui->OnPendingEvents = [&] {
                DownloadWindow* w = u.Download();
                if (stops == 0 && w && w->isVisible() &&
                    u.s.window->AppUpdate().View().FilePosition > 0 &&
                    w->CancelButton()->isEnabled()) {
                    ++stops;
                    c.Stop(w);
                }
            };
            u.Check(PressDownload);
            QVERIFY2(stops == 1, c.Case);
            if (!c.Yes) {
                // With No the download completes: the question is followed by the closing message
                // and the file is kept.
                QCOMPARE(u.s.ui->Messages, (QStringList{question, Closing}));
                QCOMPARE(u.Downloaded(), QStringList{"setup.bin"});
                continue;
            }
            QCOMPARE(u.s.ui->Messages, (QStringList{question, "The update was not completed."}));
            // The transfer never reached 100%, so the stop happened mid-download.
            QVERIFY(!u.s.window->AppUpdate().View().Transfer.endsWith("(100%)"));
            QCOMPARE(u.Downloaded(), QStringList());
            QVERIFY(u.installers.isEmpty());
        }
    }

    // The proxy is the test server itself, and a .invalid host cannot be resolved, so a successful
    // download shows the proxy from the options was used.
    void TheDownloadGoesThroughTheProxyOfTheOptions() {
        UpdateSession u;
        TOptionSet& options = u.s.State().Options();
        options.UseProxyServer = true;
        options.ProxyAddress = "127.0.0.1";
        options.ProxyPort = QString::number(u.server.Port());
        // Addresses that only the proxy can reach.
        u.s.window->AppUpdate().UpdateFileURL =
            "http://updates.varnholm.invalid/files/TessalyUpdates.txt";
        u.Describe("Version=99.00.00\r\nDownloadFileURL=http://updates.varnholm.invalid/files/"
                   "setup.bin\r\n" +
                   Digest);
        DownloadRecorder shown(u.s.window->AppUpdate());
        u.Check(PressDownload);
        QCOMPARE(u.s.ui->Messages, QStringList{Closing});
        QCOMPARE(u.Downloaded(), QStringList{"setup.bin"});
        QCOMPARE(shown.Statuses, (QStringList{"Getting file information",
                                              "Downloading file using proxy server (127.0.0.1:" +
                                                  options.ProxyPort + ")"}));
        const QStringList requests = u.server.Requests();
        QVERIFY(!requests.isEmpty());
        // Everything after the first tab of each logged request is the absolute URL the proxy
        // received.
        for (const QString& request : requests)
            QVERIFY2(request.section('\t', 1).startsWith("http://updates.varnholm.invalid/"),
                     qPrintable(request));
    }
};

} // namespace

VARNHOLM_GUI_TEST(CheckForUpdatesTest)
#include "CheckForUpdatesTest.moc"
