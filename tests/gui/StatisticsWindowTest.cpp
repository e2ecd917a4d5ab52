/*
 * Tests the statistics window. Library writes four tagged files and browses them; the Statistics
 * command then counts them and shows a modal window. WhenShown runs checks inside that window's
 * event loop and rejects the window afterwards, so each test calls it before triggering the
 * command. The tables, charts and status text are compared with counts taken from the four files.
 * ShowStatistics counts the event passes the command makes, to tell a fresh count from a kept
 * result. A kept result is compared against a fresh TStatisticsWindowState computed from the same
 * application state.
 */
#include "gui/StatisticsWindow.h"
#include "GuiSession.h"
#include "GuiTests.h"
#include "app/PropertiesDialogState.h"
#include "gui/BarChart.h"
#include "testsupport/Mp3Fixture.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

using TPage = TStatisticsWindowState::TPage;

// Joins the first three columns of each row with '|'; every row needs items in all three columns.
QStringList Rows(QTableWidget* table) {
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + '|' + table->item(r, 1)->text() + '|' +
                    table->item(r, 2)->text();
    return rows;
}

// Each bar reads as "label:value", for example "Jazz:3".
QStringList Labels(const BarChart* chart) {
    QStringList labels;
    for (const BarChart::Bar& bar : chart->Bars())
        labels << bar.Label + ':' + QString::number(bar.Value);
    return labels;
}

// Runs checks once the window is up (the computation before it handles events too) and closes
// it afterwards, whatever the checks found.
void WhenShown(QDialog* window, const std::function<void()>& checks) {
    // Parented to the window, so the timer goes with it.
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, checks] {
        if (!window->isVisible())
            return;
        // Deleted later rather than at once because this runs inside the timer's own timeout;
        // stopping it makes the checks run only once.
        poll->deleteLater();
        poll->stop();
        checks();
        if (window->isVisible())
            window->reject();
    });
    // Polls every 10 ms; the command blocks in the window's modal loop, so this must be set up
    // before the command is triggered.
    poll->start(10);
}

} // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT
private:
    // Four files: Ana 2001 twice (Jazz), Bo 2004 (Rock), Cy without a year (Jazz).
    static void Library(Session& s) {
        const auto song = [&](const char* name, const char* artist, const char* year,
                              const char* genre) {
            Mp3Fixture tag;
            tag.Text("TPE1", artist).Text("TIT2", name).Text("TCON", genre);
            // An empty year writes no TYER frame at all, which gives Cy a file without a year.
            if (*year)
                tag.Text("TYER", year);
            s.home.Write(QString("lib/%1.mp3").arg(name), tag.Bytes());
        };
        song("a", "Ana", "2001", "Jazz");
        song("b", "Ana", "2001", "Jazz");
        song("c", "Bo", "2004", "Rock");
        song("d", "Cy", "", "Jazz");
        s.Browse(s.home.File("lib"));
        // All four files must be listed, or every count below is off.
        QCOMPARE(s.State().MainList().Count(), 4);
    }

    // Statistics from the toolbar, its window closed at once; answers the window's event passes
    // the command made (none when it showed the kept result).
    static int ShowStatistics(Session& s) {
        int passes = 0;
        // Each event pass the command makes while computing is counted here; a kept result is
        // shown without any.
        s.ui->OnPendingEvents = [&] { ++passes; };
        WhenShown(s.window->Statistics(), [] {});
        s.window->Action(TCommand::Statistics)->trigger();
        // Cleared so that later passes do not write to the local `passes` after it has gone.
        s.ui->OnPendingEvents = nullptr;
        return passes;
    }

private slots:
    void TablesChartsAndPageLabel() {
        Session s;
        Library(s);
        StatisticsWindow* window = s.window->Statistics();
        QVERIFY(s.window->Action(TCommand::Statistics)->isEnabled());
        bool checked = false;
        WhenShown(window, [&] {
            QCOMPARE(window->windowTitle(), QString("Statistics"));
            QCOMPARE(Rows(window->Table(TPage::Artists)),
                     QStringList({"Ana|1|2", "Bo|1|1", "Cy|1|1"}));
            QCOMPARE(window->Table(TPage::Years)->item(0, 0)->text(), QString("2001"));
            // The 2001 row holds two of the four files, which is where 50.00 comes from.
            QCOMPARE(window->Table(TPage::Years)->item(0, 2)->text(), QString("50.00"));
            QCOMPARE(window->TotalLabel(TStatisticsWindowState::TotalTracks)->text(), QString("4"));
            QCOMPARE(window->StatusLabel()->text(), QString("3 artist(s)"));
            window->Pages()->setCurrentIndex(TPage::Years);
            // The count is three years even though only 2001 and 2004 occur: Cy's file without a
            // year adds a row of its own, while the chart below shows only the numbered years.
            QCOMPARE(window->StatusLabel()->text(), QString("3 year(s)"));
            window->Pages()->setCurrentIndex(TPage::Genres);
            QCOMPARE(window->StatusLabel()->text(), QString("2 genre(s)"));
            // Years in order with their gaps; genres biggest first.
            QCOMPARE(Labels(window->Chart(TPage::Years)),
                     QStringList({"2001:2", "2002:0", "2003:0", "2004:1"}));
            QCOMPARE(Labels(window->Chart(TPage::Genres)), QStringList({"Jazz:3", "Rock:1"}));
            // A click on a bar selects its entry in the table.
            BarChart* chart = window->Chart(TPage::Genres);
            // Bar 1 is Rock, the second and smaller genre, and both the widget and the window's
            // state must select table row 1.
            QTest::mouseClick(chart, Qt::LeftButton, {}, chart->BarRect(1).center());
            QCOMPARE(window->Table(TPage::Genres)->currentRow(), 1);
            QCOMPARE(window->State().Table(TPage::Genres).SelectedRow(), 1);
            checked = true;
        });
        s.window->Action(TCommand::Statistics)->trigger();
        QVERIFY(checked);
        // The result stays valid after the window closes, which is what the next test relies on.
        QVERIFY(s.State().StatisticsValid());
    }

    // Whatever changes the rows drops the kept result; what only orders or selects them keeps it.
    void AKeptResultGoesWhenTheListChanges() {
        using Step = std::function<void(Session&)>;
        const auto trigger = [](TCommand c) {
            return [c](Session& s) { s.window->Action(c)->trigger(); };
        };
        const Step nothing = [](Session&) {};
        // Each case names a change and says whether it must drop the kept result; Before runs
        // before the first count.
        const struct {
            const char* Case;
            Step Before; // made before the result is kept
            Step Change;
            bool Dropped;
        } cases[] = {
            {"browse", nothing,
             [](Session& s) {
                 s.Browse(s.Library("other", {"1 - x.mp3", "2 - y.mp3"}));
             },
             true},
            {"open", nothing,
             [](Session& s) {
                 s.ui->Picks.enqueue(s.home.File("lib/a.mp3"));
                 s.window->Action(TCommand::Open)->trigger();
             },
             true},
            {"refresh", nothing, trigger(TCommand::Refresh), true},
            {"fix", nothing, trigger(TCommand::Fix), true},
            {"undo", trigger(TCommand::Fix),
             [](Session& s) {
                 // Answers yes to the question the undo command asks.
                 s.ui->Answers.enqueue(true);
                 s.window->Action(TCommand::UndoLastChanges)->trigger();
             },
             true},
            {"bulk edit", nothing,
             [](Session& s) {
                 s.State().MainList().SelectOnly(2);
                 s.State().SetGenreToPopupMenuClick("Blues");
             },
             true},
            {"properties", nothing,
             [](Session& s) {
                 s.State().MainList().SelectOnly(0);
                 TPropertiesDialogState& properties = s.State().PropertiesDialog();
                 QVERIFY(properties.Open());
                 properties.Values().Artist = "Dee";
                 QCOMPARE(properties.Confirm(), TPropertiesDialogState::TConfirmed::Written);
             },
             true},
            {"sort", nothing,
             [](Session& s) {
                 QHeaderView* header = s.window->ListView()->horizontalHeader();
                 // A click just inside the left edge of the Artist header sorts by that column,
                 // which only reorders the rows.
                 QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                   QPoint(header->sectionViewportPosition(mcArtist) + 5, 5));
                 QCOMPARE(header->sortIndicatorSection(), int(mcArtist));
             },
             false},
            {"selection", nothing, [](Session& s) { s.State().MainList().SelectOnly(3); }, false},
        };
        for (const auto& c : cases) {
            Session s;
            Library(s);
            c.Before(s);
            // The first show must always count, since nothing is kept yet.
            QVERIFY2(ShowStatistics(s) > 0, c.Case);
            QVERIFY2(s.State().StatisticsValid(), c.Case);
            c.Change(s);
            QVERIFY2(s.State().StatisticsValid() != c.Dropped, c.Case);
            // Counted again only when dropped, and then over the rows as they are now.
            QVERIFY2((ShowStatistics(s) > 0) == c.Dropped, c.Case);
            const TStatisticsWindowState& shown = s.window->Statistics()->State();
            // A new state built over the same rows is the reference that the shown result must
            // match, table by table.
            TStatisticsWindowState counted(s.State());
            QVERIFY(counted.Compute());
            QCOMPARE(shown.TotalsCsv(), counted.TotalsCsv());
            for (const TPage page : {TPage::Artists, TPage::Years, TPage::Genres})
                QCOMPARE(shown.TableCsv(page), counted.TableCsv(page));
        }
    }

    void DoubleClickSelectsTheRowsAndCloses() {
        Session s;
        Library(s);
        StatisticsWindow* window = s.window->Statistics();
        WhenShown(window, [&] {
            QTableWidget* table = window->Table(TPage::Artists);
            // Row 0 is Ana, who has two files, a.mp3 and b.mp3.
            const QRect cell = table->visualItemRect(table->item(0, 0)); // Ana
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        });
        s.window->Action(TCommand::Statistics)->trigger();
        QVERIFY(!window->isVisible());
        // The double click selects Ana's two files in the main list, rows 0 and 1, and closes the
        // window.
        QCOMPARE(s.State().MainList().SelectedRows(), std::vector<int>({0, 1}));
        QCOMPARE(s.State().StatusText(), QString("4 file(s) - 4 mismatch(es)"));
    }
};

VARNHOLM_GUI_TEST(StatisticsWindowTest)
#include "StatisticsWindowTest.moc"
