/*
 * Drives the main window through a test Session and checks what a user sees: the caption, list
 * columns, toolbar, menus and shortcuts at start-up, then the list after browses, header sorts,
 * searches, a stopped browse, drops, history menus, fixes and a restart. Each test builds its own
 * Session and reads its window, state and ui. The ui collects the messages the program shows and
 * hands out queued answers. Its OnPendingEvents hook runs while a browse lets events through, so a
 * test can click or sample the view mid-walk. Tests that set the hook clear it afterwards, so
 * later browses run without it.
 */
#include "gui/MainWindow.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/MainListColumns.h"
#include "gui/FindDialog.h"
#include "gui/GuiUiPort.h"
#include "settings/StoreNames.h"
#include "testsupport/ExecutableScript.h"
#include "testsupport/LibraryHolder.h"
#include "testsupport/TempDir.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QQueue>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

namespace {

// Describes a run of actions as "Text|Text|-|Text", "-" standing for a separator.
QString Describe(const QList<QAction*>& actions, bool useIconText) {
    QStringList parts;
    // Toolbar buttons show iconText, which Qt derives from the text without a trailing ellipsis,
    // so the menu's "Browse..." reads "Browse" on the toolbar; useIconText picks which of the two
    // is compared.
    for (QAction* a : actions)
        parts << (a->isSeparator() ? QStringLiteral("-") : useIconText ? a->iconText() : a->text());
    return parts.join(u'|');
}

// Twenty files, enough for a browse to be stopped part of the way through.
QStringList TwentyFileNames() {
    QStringList files;
    // Numbers 10 to 29 all have two digits, so the text order of the names matches their track
    // order: "10 - t.mp3" comes first and "29 - t.mp3" last.
    for (int i = 10; i < 30; ++i)
        files << QStringLiteral("%1 - t.mp3").arg(i);
    return files;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void CaptionColumnsToolbarAndMenus() {
        Session s;
        MainWindow& w = *s.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Varnholm"));
        QAbstractItemModel* model = w.ListView()->model();
        // Twelve columns; the loop then checks each one's caption and default width against the
        // MainListColumns table.
        QCOMPARE(model->columnCount(), 12);
        for (int c = 0; c < MainListColumnCount; ++c) {
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(),
                     QString::fromLatin1(MainListColumns[c].Caption));
            QCOMPARE(w.ListView()->columnWidth(c), MainListColumns[c].DefaultWidth);
        }
        // Before any browse the bar's maximum is 32767; a browse sets it to the number of files
        // found.
        QCOMPARE(w.ProgressBar()->maximum(), 32767);
        auto* toolBar = w.findChild<QToolBar*>();
        QCOMPARE(
            Describe(toolBar->actions(), true),
            QStringLiteral("Browse|Open|-|Export|-|Find|-|Fix|Refresh|-|MP3val|MP3Gain|Mp3tag|-|"
                           "Statistics|-|Update Data Files|-|Options|-|About|Exit"));
        const QList<QAction*> menus = w.menuBar()->actions();
        // Exactly three top-level menus; each is compared in order, separators included.
        QCOMPARE(menus.size(), 3);
        QCOMPARE(Describe(menus[0]->menu()->actions(), false),
                 QStringLiteral("Browse...|Open...|-|Export...|-|Exit"));
        QCOMPARE(Describe(menus[1]->menu()->actions(), false),
                 QStringLiteral("Find...|-|Fix|Refresh|-|Undo Last Changes|Undo History...|-|"
                                "MP3val|MP3Gain|Mp3tag|-|Statistics|-|Update Data Files...|-|"
                                "Options..."));
        QCOMPARE(Describe(menus[2]->menu()->actions(), false),
                 QStringLiteral("Release Notes|Check for Updates...|-|About..."));
        // Each pair is a command and its key text; QKeySequence parses the text so that it can be
        // compared with the action's shortcut.
        const std::pair<TCommand, const char*> shortcuts[] = {
            {TCommand::Open, "Ctrl+O"},
            {TCommand::Find, "Ctrl+F"},
            {TCommand::Refresh, "F5"},
            {TCommand::UpdateDataFiles, "Ctrl+U"},
            {TCommand::ReleaseNotes, "F1"},
            {TCommand::CheckForUpdates, "F9"},
            {TCommand::UndoLastChanges, "Ctrl+Z"}};
        for (const auto& [command, keys] : shortcuts)
            QCOMPARE(w.Action(command)->shortcut(), QKeySequence(QString::fromLatin1(keys)));
        QCOMPARE(Describe(w.ListContextMenu()->actions(), false),
                 QStringLiteral("Properties|-|Fix|Refresh|-|Explore|-|Mp3tag|-|Clear|-|"
                                "Add Suffix To Title|Lowercase Title|Replace [] By () In Title|-|"
                                "Set Genre To|-|Embed Cover Art"));
    }

    void StartUpState() {
        Session s;
        QCOMPARE(s.window->StatusLabel()->text(), QStringLiteral("0 file(s) - 0 mismatch(es)"));
        // With no rows loaded, every command that acts on files is disabled, while Browse and Exit
        // stay available.
        for (TCommand c :
             {TCommand::Export, TCommand::Find, TCommand::Fix, TCommand::Refresh, TCommand::MP3val,
              TCommand::MP3Gain, TCommand::Mp3tag, TCommand::Statistics})
            QVERIFY(!s.window->Action(c)->isEnabled());
        QVERIFY(s.window->Action(TCommand::Browse)->isEnabled());
        QVERIFY(s.window->Action(TCommand::Exit)->isEnabled());
        // The list starts sorted by Name, ascending.
        QVERIFY(s.window->ListView()->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(s.window->ListView()->horizontalHeader()->sortIndicatorSection(), 0);
    }

    void BrowseFillsTheListAndSelectsTheFirstRow() {
        Session s;
        // notes.txt is not an mp3 and is left out, so three rows remain, and all three are counted
        // as mismatches.
        const QString folder =
            s.Library("lib", {"1 - a.mp3", "10 - b.mp3", "9 - c.mp3", "notes.txt"});
        s.Browse(folder);
        QCOMPARE(s.window->ListView()->model()->rowCount(), 3);
        QCOMPARE(s.window->StatusLabel()->text(), QStringLiteral("3 file(s) - 3 mismatch(es)"));
        const QModelIndexList selected = s.window->ListView()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 0);
        QVERIFY(s.window->Action(TCommand::Find)->isEnabled());
        QCOMPARE(s.window->ProgressBar()->maximum(), 3); // one step per file
        // Mismatched rows are drawn in the disabled-text colour.
        const QVariant colour = s.window->ListView()->model()->index(0, 0).data(Qt::ForegroundRole);
        QCOMPARE(colour.value<QBrush>().color(),
                 QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    }

    void ABrowseThatFindsNothingLeavesTheBarAtRest() {
        Session s;
        // A range of 0..0 is Qt's busy indicator, which would keep moving.
        const auto atRest = [&] {
            return s.window->ProgressBar()->maximum() > s.window->ProgressBar()->minimum();
        };
        // A folder with no mp3 gives zero rows, and the bar must still end with a real range
        // rather than 0..0.
        s.Browse(s.Library("nothing", {"notes.txt"}));
        QCOMPARE(s.State().MainList().Count(), 0);
        QVERIFY(atRest());
        s.Browse(s.Library("lib", {"1 - a.mp3"}));
        QVERIFY(atRest());
        // A third browse, of the path home gives for "nothing", must also leave the bar at rest,
        // with its value at the minimum.
        s.Browse(s.home.File("nothing"));
        QVERIFY(atRest());
        QCOMPARE(s.window->ProgressBar()->value(), s.window->ProgressBar()->minimum());
    }

    void HeaderClicksSortWithArrowsAndNumbers() {
        Session s;
        s.Browse(s.Library("lib", {"1 - a.mp3", "10 - b.mp3", "9 - c.mp3"}));
        QHeaderView* header = s.window->ListView()->horizontalHeader();
        // Clicks 5 pixels into the given section, inside the header's viewport, as a person would
        // click a caption.
        auto click = [&](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, 5));
        };
        click(mcTrackNumber);
        QCOMPARE(s.Column(mcTrackNumber), QStringList({"1", "9", "10"})); // numbers, not text
        QCOMPARE(header->sortIndicatorSection(), int(mcTrackNumber));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        click(mcTrackNumber);
        // A second click on the same column reverses the order, and the indicator follows.
        QCOMPARE(s.Column(mcTrackNumber), QStringList({"10", "9", "1"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Name was sorted ascending at start-up, so its first click sorts descending... once it
        // is the column sorted last again: another column in between makes it ascending.
        click(mcName);
        // Name compares as text: "1 - a" < "10 - b" < "9 - c", because '0' sorts before ' ' is
        // never reached and '1' sorts before '9'.
        QCOMPARE(s.Column(mcName), QStringList({"1 - a.mp3", "10 - b.mp3", "9 - c.mp3"}));
        click(mcName);
        QCOMPARE(s.Column(mcName), QStringList({"9 - c.mp3", "10 - b.mp3", "1 - a.mp3"}));
    }

    void FindSelectsHitsAndReportsTheEnd() {
        Session s;
        s.Browse(s.Library("lib", {"1 - alpha.mp3", "2 - beta.mp3", "3 - alphabet.mp3"}));
        s.window->Action(TCommand::Find)->trigger();
        FindDialog* dialog = s.window->CurrentFindDialog();
        QVERIFY(dialog && dialog->isVisible());
        // The upper-case text matches "1 - alpha.mp3" and "3 - alphabet.mp3", so the search
        // ignores case and matches parts of names.
        dialog->findChild<QLineEdit*>()->setText("ALPHA");
        auto findButton = [&] {
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "Find Next")
                    return b;
            // The cast gives both returns one pointer type, so the lambda's return type can be
            // deduced; the result is null when no such button exists.
            return static_cast<QPushButton*>(nullptr);
        };
        findButton()->click();
        QCOMPARE(s.State().MainList().FirstSelected(), 0);
        QVERIFY(!dialog->isVisible()); // closed after every search
        // F3 on the list repeats the last search from the current hit: row 0, then row 2.
        QTest::keyClick(s.window->ListView(), Qt::Key_F3);
        QCOMPARE(s.State().MainList().FirstSelected(), 2);
        // There is no hit after row 2, so this F3 reports the end with the message below.
        QTest::keyClick(s.window->ListView(), Qt::Key_F3);
        QCOMPARE(s.ui->Messages.last(),
                 QStringLiteral("Search Results: No more instances of \"ALPHA\" found."));
        s.window->Action(TCommand::Find)->trigger();
        // The dialog is looked up again rather than reused, since the earlier one was closed by
        // its search.
        dialog = s.window->CurrentFindDialog();
        dialog->findChild<QLineEdit*>()->setText("gamma");
        findButton()->click();
        QCOMPARE(s.ui->Messages.last(),
                 QStringLiteral("Search Results: Search string \"gamma\" not found."));
    }

    void AClickDuringABrowseAsksToStop() {
        Session s;
        const QString folder = s.Library("lib", TwentyFileNames());
        bool clicked = false;
        // The single queued answer, true, is the reply to the stop question that the click raises.
        s.ui->Answers.enqueue(true);
        // Runs during the browse's event passes; once four files are catalogued it clicks the list
        // once, and the flag keeps it from clicking again.
        s.ui->OnPendingEvents = [&] {
            if (!clicked && s.State().Catalogue().size() == 4) {
                clicked = true;
                QTest::mouseClick(s.window->ListView()->viewport(), Qt::LeftButton);
            }
        };
        s.Browse(folder);
        s.ui->OnPendingEvents = nullptr;
        QCOMPARE(s.ui->Messages, QStringList({"Do you want to stop processing?"}));
        // Stopped after four files: those four are shown, none selected.
        QCOMPARE(s.State().MainList().Count(), 4);
        QCOMPARE(s.State().MainList().SelectedCount(), 0);
        // After a stopped browse the window is idle again, so Browse is offered.
        QVERIFY(s.window->Action(TCommand::Browse)->isEnabled());
    }

    // The rows of a browse reach the view at its end, all at once: while the window handles its
    // events in the browse, the view counts only the rows it was told of (none), so a key or a
    // click meanwhile finds no row that is not drawn.
    void TheCommandsThatNeedRowsWaitWhileTheListIsEmpty() {
        // Mp3tag is there: its program in its folder and a wine to run it.
        TempDir bin;
        WriteExecutableScript(bin, "wine", "exit 0\n");
        const PathPrefix path(bin.Path());
        Session s;
        s.State().Options().Mp3tagPath = bin.Path();
        bin.Write("Mp3tag.exe", "MZ");
        const QString folder = s.Library("lib", TwentyFileNames());
        s.Browse(folder);
        // Each of these needs rows; after a full browse all of them must be enabled.
        const TCommand needRows[] = {TCommand::Mp3tag, TCommand::Statistics, TCommand::Find,
                                     TCommand::Export, TCommand::Refresh};
        for (TCommand c : needRows)
            QVERIFY(s.window->Action(c)->isEnabled());
        // A new browse empties the list before its walk.
        QStringList enabledWhileEmpty;
        // Samples every event pass of the second browse and notes the text of any row-needing
        // command that is enabled while the list counts no rows; the list must stay empty.
        s.ui->OnPendingEvents = [&] {
            if (s.State().MainList().Count() == 0)
                for (TCommand c : needRows)
                    if (s.window->Action(c)->isEnabled())
                        enabledWhileEmpty << s.window->Action(c)->text();
        };
        s.Browse(folder);
        s.ui->OnPendingEvents = nullptr;
        QCOMPARE(enabledWhileEmpty, QStringList());
        // Once the browse ends and the rows are back, Mp3tag is enabled again.
        QVERIFY(s.window->Action(TCommand::Mp3tag)->isEnabled());
    }

    void TheViewGetsTheBrowsedRowsAtTheEnd() {
        Session s;
        const QStringList files = TwentyFileNames();
        const QString folder = s.Library("lib", files);
        s.Browse(folder); // the second browse replaces a full list
        QAbstractItemModel* model = s.window->ListView()->model();
        QList<int> seen;
        // Notes the view's row count at every event pass of the second browse.
        s.ui->OnPendingEvents = [&] { seen << model->rowCount(); };
        s.Browse(folder);
        s.ui->OnPendingEvents = nullptr;
        QVERIFY(seen.size() >= files.size()); // at least once before each file
        // Every sample is zero, so the view saw no rows until the browse ended, and then saw all
        // twenty at once.
        QCOMPARE(seen.count(0), seen.size());
        QCOMPARE(model->rowCount(), int(files.size()));
        QCOMPARE(s.State().MainList().Count(), int(files.size()));
        const QModelIndexList selected = s.window->ListView()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 0);
    }

    void DropOfAFolderThenAFile() {
        Session s;
        const QString folder = s.Library("dropped", {"1 - a.mp3", "2 - b.mp3"});
        // A 64-byte file of zero bytes in a folder of its own, dropped beside the folder.
        const QString single = s.home.Write("single/3 - c.mp3", QByteArray(64, '\0'));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(single)});
        // The window must accept the drag's entry, or Qt would never deliver the drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(s.window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        // One drop carries both URLs: the folder adds its two files and the file adds itself,
        // giving three rows in name order.
        QCoreApplication::sendEvent(s.window.get(), &drop);
        QCOMPARE(s.Column(mcName), QStringList({"1 - a.mp3", "2 - b.mp3", "3 - c.mp3"}));
        QCOMPARE(s.window->StatusLabel()->text(), QStringLiteral("3 file(s) - 3 mismatch(es)"));
    }

    void HistoryMenusKeepTheNewestAndDropVanishedEntries() {
        Session s;
        // Keep two entries, so three browses push the oldest, a, out.
        s.State().Options().RecentlyUsedFileList = 2;
        const QString a = s.Library("a", {"1 - a.mp3"});
        const QString b = s.Library("b", {"1 - b.mp3"});
        const QString c = s.Library("c", {"1 - c.mp3"});
        for (const QString& folder : {a, b, c})
            s.Browse(folder);
        std::unique_ptr<QMenu> menu(s.window->BuildBrowseHistoryMenu());
        // The newest entry comes first: c, then b.
        QCOMPARE(Describe(menu->actions(), false), c + "|" + b);
        QDir(c).removeRecursively();
        // The first entry is c, whose folder was just deleted; choosing it must report the loss
        // and browse nothing.
        menu->actions().first()->trigger();
        QCOMPARE(
            s.ui->Messages.last(),
            QStringLiteral("Cannot browse \"%1\".\rThe folder has been deleted or moved.").arg(c));
        menu.reset(s.window->BuildBrowseHistoryMenu());
        // The rebuilt menu no longer offers the vanished c.
        QCOMPARE(Describe(menu->actions(), false), b);
        QCOMPARE(s.State().MainList().Count(), 1); // the list kept its rows
    }

    void FixFromTheToolbarRenamesAndTheContextMenuOffersTheEdits() {
        Session s;
        const QString folder = s.Library("lib", {"1 - alpha.mp3"});
        s.Browse(folder);
        QVERIFY(s.window->Action(TCommand::Fix)->isEnabled());
        s.window->Action(TCommand::Fix)->trigger();
        // No tags, no album: the Expanded name of an empty artist and the title from the name (not
        // title-cased: that option is off).
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"- alpha.mp3"}));
        QCOMPARE(s.window->StatusLabel()->text(), QStringLiteral("1 file(s) - 0 mismatch(es)"));
        // With no mismatch left, there is nothing for Fix to do, so it is disabled.
        QVERIFY(!s.window->Action(TCommand::Fix)->isEnabled());

        // The edits in the context menu act on the selection, so exactly row 0 is selected first.
        s.State().MainList().SelectOnly(0);
        QMenu* menu = s.window->ListContextMenu();
        QMenu* suffixes = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "Add Suffix To Title")
                suffixes = a->menu();
        QVERIFY(suffixes && suffixes->isEnabled());
        // The first suffix offered is "(Acoustic)".
        QCOMPARE(suffixes->actions().first()->text(), QStringLiteral("(Acoustic)"));
    }

    void FixWhileAnotherRunChangesTheLibraryShowsWhyAndChangesNothing() {
        Session s;
        const QString folder = s.Library("lib", {"1 - alpha.mp3"});
        s.Browse(folder);
        s.ui->Messages.clear();
        {
            // Holds the library only within this block, so the Fix below runs while another holder
            // has it; the hold ends when the block closes.
            LibraryHolder other(folder);
            QVERIFY(other.Held());
            s.window->Action(TCommand::Fix)->trigger();
        }
        // The only message is the one naming the other run, and neither a rename nor a status
        // change follows it.
        QCOMPARE(s.ui->Messages, QStringList{"Another run is changing this library"});
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"1 - alpha.mp3"}));
        QCOMPARE(s.window->StatusLabel()->text(), QStringLiteral("1 file(s) - 1 mismatch(es)"));
        // The mismatch remains, so Fix stays on offer for a later try.
        QVERIFY(s.window->Action(TCommand::Fix)->isEnabled());
    }

    void PlacementWidthsAndHistoryOutliveARestart() {
        Session s;
        // Column widths are kept only when this option is set, and a restart is needed for the
        // window to read it.
        s.State().Store().SetValue(QStringLiteral("Options\\RememberColumnsSize"), true);
        s.Restart();
        const QString folder = s.Library("lib", {"1 - a.mp3"});
        s.Browse(folder);
        // Only the size is compared after the restart; the position may be placed differently.
        s.window->setGeometry(100, 120, 700, 500);
        s.window->ListView()->setColumnWidth(mcArtist, 333);
        s.Restart();
        QCOMPARE(s.window->geometry().size(), QSize(700, 500));
        QCOMPARE(s.window->ListView()->columnWidth(mcArtist), 333);
        // The one browsed folder is the whole browse history after the restart.
        QCOMPARE(s.State().BrowseHistory(), QStringList({folder}));
    }
};

VARNHOLM_GUI_TEST(MainWindowTest)
#include "MainWindowTest.moc"
