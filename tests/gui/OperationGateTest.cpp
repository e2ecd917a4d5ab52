// Every command asked for while a browse runs, by every path there is to it (toolbar, menus, keys,
// the list, a drop, the slots themselves, from inside a dialog's own event loop): none starts
// inside the browse, and the list, the statistics and the files end as an undisturbed browse
// leaves them.
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/ExportCommand.h"
#include "app/ToolCommands.h"
#include "app/UndoRuns.h"
#include "gui/DataFileUpdateDialog.h"
#include "gui/FindDialog.h"
#include "gui/OptionsDialog.h"
#include "gui/PropertiesDialog.h"
#include "gui/StatisticsWindow.h"
#include "gui/UndoHistoryDialog.h"
#include "testsupport/Mp3Fixture.h"

#include <QAction>
#include <QDialog>
#include <QDirIterator>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

constexpr int FileCount = 3000;
const QString StopQuestion = QStringLiteral("Do you want to stop processing?");

// Tagged files whose names their tags do not call for, so that a fix would rename every one; each
// artist keeps one genre, so that what the browses learn agrees with every row.
QString GeneratedLibrary(Session& s) {
    static const char* const genres[] = {"Rock", "Jazz", "Pop", "Blues", "Folk"};
    for (int i = 0; i < FileCount; ++i) {
        const int artist = i % 37;
        s.home.Write(QStringLiteral("library/%1.mp3").arg(i, 4, 10, QChar(u'0')),
                     Mp3Fixture()
                         .Text("TPE1", QStringLiteral("Artist %1").arg(artist))
                         .Text("TIT2", QStringLiteral("Title %1").arg(i))
                         .Text("TALB", QStringLiteral("Album %1").arg(artist % 4))
                         .Text("TYER", QString::number(1980 + i % 30))
                         .Text("TCON", QString::fromLatin1(genres[artist % 5]))
                         .Bytes());
    }
    return s.home.File("library");
}

// What a browse leaves: the rows with their selection, the status text, the commands' states,
// the statistics of the rows, and every file under the session's folder with its bytes.
struct Outcome {
    QStringList Rows;
    QString Status;
    QList<bool> Enabled;
    QByteArray Statistics;
    QMap<QString, QByteArray> Files;
    bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(Session& s) {
    Outcome outcome;
    const TMainList& list = s.State().MainList();
    for (int r = 0; r < list.Count(); ++r) {
        QStringList cells(list.Row(r).Cells.begin(), list.Row(r).Cells.end());
        outcome.Rows << cells.join(u'|') + (list.Row(r).Selected ? "|selected" : "");
    }
    outcome.Status = s.window->StatusLabel()->text();
    for (const TCommandInfo& info : CommandTable)
        outcome.Enabled << s.window->Action(info.Command)->isEnabled();
    TStatisticsWindowState& statistics = s.window->Statistics()->State();
    if (!s.State().StatisticsValid())
        statistics.Compute();
    outcome.Statistics = statistics.TotalsCsv();
    for (const auto page : {TStatisticsWindowState::Artists, TStatisticsWindowState::Years,
                            TStatisticsWindowState::Genres})
        outcome.Statistics += statistics.TableCsv(page);
    QDirIterator files(s.home.Path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.fileName().contains(QStringLiteral("/library/")) ||
            file.fileName().contains(QStringLiteral("/other/")) ||
            file.fileName().endsWith(QStringLiteral(".csv"))) {
            file.open(QIODevice::ReadOnly);
            outcome.Files[file.fileName()] = file.readAll();
        }
    }
    return outcome;
}

// Asks for every command by every path, and notes each command whose state the gate does not
// decide: while the browse runs, only those that need nothing stay enabled.
class Asker {
public:
    Asker(Session& s, const QString& other)
        : S(s), Other(other), Exporter(s.State()), Undo(s.State()) {}

    QStringList Wrong;

    void CheckStates(const QString& where) {
        for (const TCommandInfo& info : CommandTable)
            if (S.window->Action(info.Command)->isEnabled() != (info.Need == TNeed::Nothing))
                Wrong << where + ": " + QString::fromLatin1(info.MenuText);
    }

    void AskForEverything(const QString& where) {
        CheckStates(where);
        SelectEveryRowSoFar();
        Toolbar();
        Menus();
        Keys(where);
        ListGestures();
        Drop();
        Slots();
        CheckStates(where + ", afterwards");
    }

    // The same from inside a modal dialog's own event loop; its closing must not open the gate.
    void AskFromADialog(const QString& where) {
        QDialog dialog(S.window.get());
        dialog.setObjectName(QStringLiteral("OwnDialog"));
        QTimer::singleShot(0, &dialog, [&] {
            InADialog = true;
            AskForEverything(where + ", in a dialog");
            InADialog = false;
            dialog.accept();
        });
        dialog.exec();
        CheckStates(where + ", the dialog closed");
        // The window is made active again, as a person's click would make it.
        S.window->activateWindow();
        if (!QTest::qWaitForWindowActive(S.window.get()))
            Wrong << where + QStringLiteral(": the window did not become active again");
    }

private:
    // Rows a fix or an edit would act on, were it let in.
    void SelectEveryRowSoFar() {
        TMainList& list = S.State().MainList();
        for (int r = 0; r < list.Count(); ++r)
            list.SetSelected(r, true);
    }

    void Toolbar() {
        auto* toolBar = S.window->findChild<QToolBar*>();
        for (QAction* action : toolBar->actions())
            if (!action->isSeparator())
                QTest::mouseClick(toolBar->widgetForAction(action), Qt::LeftButton);
    }

    void Menus() {
        for (QAction* menu : S.window->menuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                // Release Notes needs nothing and would start the desktop's viewer.
                if (!action->isSeparator() && action != S.window->Action(TCommand::ReleaseNotes))
                    action->trigger();
        for (QMenu* history :
             {S.window->BuildBrowseHistoryMenu(), S.window->BuildOpenHistoryMenu()}) {
            for (QAction* action : history->actions())
                action->trigger();
            delete history;
        }
    }

    void Keys(const QString& where) {
        // Shortcuts reach only the active window; a dialog in front keeps them from it anyway.
        if (!InADialog && QApplication::activeWindow() != S.window.get())
            Wrong << where + QStringLiteral(": the keys would not reach the window");
        for (const TCommandInfo& info : CommandTable)
            if (*info.Shortcut && info.Need != TNeed::Nothing)
                QTest::keySequence(S.window.get(),
                                   QKeySequence(QString::fromLatin1(info.Shortcut)));
        // F3 finds again, Enter opens the properties.
        QTest::keyClick(S.window->ListView(), Qt::Key_F3);
        QTest::keyClick(S.window->ListView(), Qt::Key_Return);
    }

    void ListGestures() {
        QHeaderView* header = S.window->ListView()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(mcArtist) + 5, 5));
        // Offers to stop; answered No.
        QTest::mouseClick(S.window->ListView()->viewport(), Qt::LeftButton);
        if (FindDialog* find = S.window->CurrentFindDialog())
            for (QPushButton* button : find->findChildren<QPushButton*>())
                if (button->text() == u"Find Next")
                    button->click();
    }

    void Drop() {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Other)});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(S.window.get(), &drop);
    }

    void Slots() {
        TMainWindowState& state = S.State();
        const QString otherFile = Other + u'/' + QDir(Other).entryList({"*.mp3"}).value(0);
        state.BrowseCommand();
        state.OpenCommand();
        state.BrowseHistoryClick(0);
        state.OpenHistoryClick(0);
        state.HandleDrop({Other});
        state.HandleCommandLine({Other});
        state.BrowseMP3Folder(Other);
        state.OpenMP3File(otherFile);
        state.OpenM3UFile(Other + QStringLiteral("/list.m3u"));
        state.Fix1Click();
        state.FixToolButtonClick();
        state.Refresh1Click();
        state.RefreshToolButtonClick();
        state.AddSuffixToTitlePopupMenuClick(QStringLiteral("(Live)"));
        state.LowercaseTitle1Click();
        state.ReplaceByInTitle1Click();
        state.SetGenreToPopupMenuClick(QStringLiteral("Jazz"));
        state.EmbedCoverArt1Click();
        state.Comments1Click();
        state.CoverArt1Click();
        state.Genre1Click();
        state.TitleSuffix1Click();
        state.TrackNumber1Click();
        state.Tools().MP3valToolButtonClick();
        state.Tools().MP3GainToolButtonClick();
        state.Tools().Mp3tagToolButtonClick();
        state.Tools().Mp3tag2Click();
        S.window->Statistics()->State().StatisticsToolButtonClick();
        Exporter.ExportToolButtonClick();
        Exporter.Export(S.home.File("export.csv"), TExportCommand::TFormat::Csv);
        Undo.UndoLastChangesClick();
        Undo.UndoRunClick(Undo.Runs(), 0);
        S.window->Options()->Execute();
        S.window->Properties()->Execute();
        S.window->UndoHistory()->Execute();
    }

    Session& S;
    QString Other;
    bool InADialog = false;
    TExportCommand Exporter;
    TUndoRuns Undo;
};

} // namespace

class OperationGateTest : public QObject {
    Q_OBJECT
private slots:
    void NothingStartsInsideABrowse() {
        Session s;
        s.window->show();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        const QString library = GeneratedLibrary(s);
        // A small folder, fixed once: a run an undo would put back, a file and a playlist to
        // open, a folder to browse and drop.
        const QString other = s.Library("other", {"1 - a.mp3", "2 - b.mp3"});
        s.Browse(other);
        s.window->Action(TCommand::Fix)->trigger();
        const QString fixed = other + u'/' + QDir(other).entryList({"*.mp3"}).value(0);
        s.home.Write("other/list.m3u", fixed.toUtf8() + "\r\n");
        s.ui->Picks.enqueue(fixed);
        s.window->Action(TCommand::Open)->trigger();
        QCOMPARE(s.State().OpenHistory(), QStringList{fixed});
        // A search for a text that finds nothing, which F3 and the find dialog's button would
        // make again.
        s.window->Action(TCommand::Find)->trigger();
        FindDialog* find = s.window->CurrentFindDialog();
        find->findChild<QLineEdit*>()->setText("no such title");
        for (QPushButton* button : find->findChildren<QPushButton*>())
            if (button->text() == u"Find Next")
                button->click();
        QCOMPARE(s.ui->Messages.last(),
                 QStringLiteral("Search Results: Search string \"no such title\" not found."));
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));

        // Twice, so that the undisturbed browse too replaces a full list.
        s.Browse(library);
        s.Browse(library);
        const Outcome undisturbed = OutcomeOf(s);
        QCOMPARE(undisturbed.Rows.size(), FileCount);
        QVERIFY(s.State().StatisticsValid());
        s.ui->Messages.clear();

        // The browse takes the first; a browse or an open let in would take the others.
        s.ui->Picks.clear();
        s.ui->Picks << library << other << fixed;
        QStringList statuses;
        connect(&s.State(), &TMainWindowState::StatusTextChanged, this,
                [&](const QString& text) { statuses << text; });
        // Any modal window that opens is noted and closed, so that nothing waits on it.
        QStringList opened;
        QTimer guard;
        connect(&guard, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() == u"OwnDialog")
                return;
            opened << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        guard.start(1);

        Asker asker(s, other);
        // The first event pass comes while the list before is freed; then at several points of
        // the processing, one of them from inside a dialog.
        struct Point {
            qsizetype Made;
            bool InADialog;
        };
        QList<Point> points = {{1, false},
                               {FileCount / 3, false},
                               {FileCount / 2, true},
                               {2 * FileCount / 3, false},
                               {FileCount - 1, false}};
        int passes = 0;
        bool asking = false;
        s.ui->OnPendingEvents = [&] {
            if (asking)
                return;
            asking = true;
            const qsizetype made = s.State().Catalogue().size();
            if (++passes == 1) {
                asker.AskForEverything(QStringLiteral("freeing the list before"));
            } else if (!points.isEmpty() && made >= points.first().Made) {
                const Point point = points.takeFirst();
                const QString where = QStringLiteral("%1 files made").arg(made);
                if (point.InADialog)
                    asker.AskFromADialog(where);
                else
                    asker.AskForEverything(where);
            }
            asking = false;
        };
        s.window->Action(TCommand::Browse)->trigger();
        s.ui->OnPendingEvents = nullptr;
        guard.stop();

        QVERIFY(points.isEmpty());
        QCOMPARE(asker.Wrong, QStringList());
        QCOMPARE(opened, QStringList());
        QCOMPARE(statuses,
                 QStringList({"Searching files", "Processing files", undisturbed.Status}));
        // Only the stop was offered (a click on the list, Exit), and refused.
        QVERIFY(!s.ui->Messages.isEmpty());
        QCOMPARE(s.ui->Messages.count(StopQuestion), s.ui->Messages.size());
        QCOMPARE(QStringList(s.ui->Picks), QStringList({other, fixed}));
        QVERIFY(s.window->isVisible());
        QVERIFY(!s.window->UndoHistory()->isVisible());
        QVERIFY(!s.window->DataFileUpdateWindow()->isVisible());
        // The statistics kept from before counted the list the browse replaced.
        QVERIFY(!s.State().StatisticsValid());
        const Outcome outcome = OutcomeOf(s);
        QCOMPARE(outcome.Rows, undisturbed.Rows);
        QCOMPARE(outcome.Status, undisturbed.Status);
        QCOMPARE(outcome.Enabled, undisturbed.Enabled);
        QCOMPARE(outcome.Statistics, undisturbed.Statistics);
        QCOMPARE(outcome.Files.keys(), undisturbed.Files.keys());
        QVERIFY(outcome == undisturbed);

        // The keys and buttons the browse ignored do reach the window once it is idle.
        statuses.clear();
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        QTest::keySequence(s.window.get(), QKeySequence(QStringLiteral("F5")));
        auto* toolBar = s.window->findChild<QToolBar*>();
        QTest::mouseClick(toolBar->widgetForAction(s.window->Action(TCommand::Refresh)),
                          Qt::LeftButton);
        QCOMPARE(statuses.count(QStringLiteral("Refreshing files")), 2);
    }
};

VARNHOLM_GUI_TEST(OperationGateTest)
#include "OperationGateTest.moc"
