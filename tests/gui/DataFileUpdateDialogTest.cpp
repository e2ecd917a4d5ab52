/*
 * Exercises the Update Data Files command against a local web server. A genre file is replaced and
 * reloaded, an HTML login page is refused and logged, and with nothing set up the command only
 * says where to set it. Cancel stops a transfer without leaving temporary files. UpdateSession
 * writes an update list whose Genres entry points at the server, then restarts the session so a
 * new window is built over that list.
 */
#include "gui/DataFileUpdateDialog.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/DataFileUpdate.h"
#include "testsupport/TestWebServer.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// The shared opening of every failure message; the entry name and its reason follow on a new line.
const QString NotComplete = QStringLiteral(
    "The update has not been completed successfully. One or more files may not be up-to-date.");

// A genre list long enough to be taken for one.
QByteArray GenreList() {
    // Twenty-two CRLF lines in all; Chillwave is the name the first test looks up after the
    // update.
    QByteArray bytes = "Rock\r\nChillwave\r\n";
    for (int i = 1; i <= 20; ++i)
        bytes += "Genre " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Counts how often a widget was shown.
class ShowCounter : public QObject {
public:
    // Watches only this widget; Shown counts Show events, not whether the widget is visible now.
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds one for a Show event and zero for any other.
        Shown += event->type() == QEvent::Show;
        return false;
    }
};

// A session whose update list names one genre file on a local server.
struct UpdateSession {
    TempDir web;
    TestWebServer server{web.Path()};
    Session s;
    // Holds the update list and the genre file; the cancel test looks here for leftovers.
    QString dataFolder = s.home.File("data/Tessaly/Varnholm/");

    // The entry gives the name Genres, a tab, the served URL and the local file name after a bar.
    // Restart builds a new window after the list is written.
    UpdateSession(const QString& path, const QByteArray& served) {
        server.Serve("MP3Genres.def", served);
        s.home.Write("data/Tessaly/Varnholm/Quenlor.def",
                     ("Genres\t" + server.Url(path) + "|MP3Genres.def\r\n").toUtf8());
        s.Restart();
    }
    QByteArray Genres() const { return s.home.Read("data/Tessaly/Varnholm/MP3Genres.def"); }
};

class DataFileUpdateDialogTest : public QObject {
    Q_OBJECT
private slots:
    void TheCommandReplacesTheGenreFile() {
        // Two pieces with a pause between them: the window shows while the transfer waits.
        const QByteArray served = GenreList() + "# " + QByteArray(1100, '-') + "\r\n";
        UpdateSession u("/slow/MP3Genres.def", served);
        QAction* action = u.s.window->Action(TCommand::UpdateDataFiles);
        QVERIFY(action->isEnabled());
        DataFileUpdateDialog* dialog = u.s.window->DataFileUpdateWindow();
        bool shown = false;
        // Sampled on every event pass, because the dialog is hidden again by the time trigger
        // returns.
        u.s.ui->OnPendingEvents = [&] { shown = shown || dialog->isVisible(); };
        action->trigger();
        QVERIFY(shown);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(u.Genres(), served);
        // The loaded reference data knows the new genre, not just the file on disk.
        QVERIFY(u.s.State().ReferenceData().IsGenreName("Chillwave"));
        QCOMPARE(
            u.s.ui->Messages,
            QStringList{"The update has been completed successfully. All files are up-to-date."});
        // Cancel is disabled once the update is over.
        QVERIFY(!dialog->CancelButton()->isEnabled());
    }

    void ALoginPageIsRefusedWithItsReason() {
        // A captive portal answers with its login page and a success status.
        const QByteArray page = "<!DOCTYPE html><html><head><title>Login</title></head></html>";
        UpdateSession u("/html/MP3Genres.def", page);
        // The genre file from before must survive byte for byte.
        const QByteArray before = u.Genres();
        u.s.window->Action(TCommand::UpdateDataFiles)->trigger();
        const QString reason = "The received file is a web page (HTML), not a data file.";
        QCOMPARE(u.s.ui->Messages, QStringList{NotComplete + "\nGenres: " + reason});
        QCOMPARE(u.Genres(), before);
        QVERIFY(!u.s.State().ReferenceData().IsGenreName("<html><head><title>Login</title>"));
        // The log line gives the entry, the source URL and the reason, separated by " // ".
        QCOMPARE(QString::fromUtf8(u.s.home.Read("state/Quenlor.log")),
                 "Data file not updated // Entry=Genres // Source=" +
                     u.server.Url("/html/MP3Genres.def") + " // " + reason + "\r\n");
    }

    // A plain session with the list as shipped, so no server is needed.
    void NothingSetUpSaysWhereWithoutOpeningTheWindow() {
        // The update list as shipped: no active entry.
        Session s;
        DataFileUpdateDialog* dialog = s.window->DataFileUpdateWindow();
        const ShowCounter shown(dialog);
        s.window->Action(TCommand::UpdateDataFiles)->trigger();
        QCOMPARE(s.ui->Messages.size(), 1);
        QVERIFY2(s.ui->Messages[0].startsWith(
                     "No data file is set up for updating. The files to update are checked on "
                     "the Options page \"Update Data Files\""),
                 qPrintable(s.ui->Messages[0]));
        QCOMPARE(shown.Shown, 0);
        // The window was never shown and its status never reached the downloading state.
        QVERIFY(dialog->StatusLabel()->text() != "Downloading file");
    }

    void CancelInTheWindowStopsTheTransfer() {
        // Thirty kilobytes from the slow path, so the transfer is still running when the first
        // bytes are counted.
        UpdateSession u("/slow/MP3Genres.def", QByteArray(30 * 1024, 'x') + "\r\n");
        const QByteArray before = u.Genres();
        DataFileUpdateDialog* dialog = u.s.window->DataFileUpdateWindow();
        QStringList fileLabels;
        // The Yes answer to the cancel question.
        u.s.ui->Answers.enqueue(true);
        u.s.ui->OnPendingEvents = [&] {
            const TTransferView& view = u.s.window->DataFileUpdate().View();
            // The condition could hold on later passes too; the size check below shows Cancel was
            // clicked exactly once.
            if (view.FilePosition > 0 && dialog->CancelButton()->isEnabled()) {
                fileLabels << view.File;
                QVERIFY(dialog->isVisible());
                dialog->CancelButton()->click();
            }
        };
        u.s.window->Action(TCommand::UpdateDataFiles)->trigger();
        QCOMPARE(u.s.ui->Messages, (QStringList{"Do you want to cancel the download?",
                                                "The update was not completed."}));
        QCOMPARE(fileLabels.size(), 1);
        QVERIFY(fileLabels[0].endsWith("MP3Genres.def"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(u.Genres(), before);
        // Neither a .tmp file nor a name containing a tilde remains in the data folder.
        QCOMPARE(QDir(u.dataFolder).entryList({"*.tmp", "*~*"}, QDir::Files), QStringList());
    }
};

} // namespace

VARNHOLM_GUI_TEST(DataFileUpdateDialogTest)
#include "DataFileUpdateDialogTest.moc"
