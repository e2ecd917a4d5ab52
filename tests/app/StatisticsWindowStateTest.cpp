/*
 * Tests the statistics window state over the main list. Rows are added directly, with only their
 * name, artist, album, year and genre cells filled, and no record behind them.
 * StatisticsToolButtonClick computes per-artist, per-year and per-genre tables and five totals,
 * shows the window through OnShow, and marks the result valid on the main state until the list
 * changes. A stop during the computation leaves the window unshown and the result invalid. The
 * tables then drive the selection of matching main-list rows and the CSV export through the
 * scripted UI's save choices.
 */
#include "app/StatisticsWindowState.h"
#include "MainWindowFixture.h"

#include <QDir>
#include <QStandardPaths>

namespace {

using Kind = ScriptedUiPort::Kind;
using Page = TStatisticsWindowState::TPage;

class StatisticsWindow : public MainWindowFixture {
protected:
    // Built over State, which the base fixture constructs first.
    TStatisticsWindowState Statistics{State};
    TempDir Out;
    // These count the OnShow and OnClose callbacks, which stand for the window being shown and
    // closed.
    int Shown = 0;
    int Closed = 0;

    StatisticsWindow() {
        Statistics.OnShow = [this] { ++Shown; };
        Statistics.OnClose = [this] { ++Closed; };
    }

    void AddRow(const QString& artist, const QString& album, const QString& year,
                const QString& genre) {
        std::array<QString, MainListColumnCount> cells;
        // The name comes from the current row count, so each name is unique, for example "0.mp3",
        // then "1.mp3".
        cells[mcName] = QString("%1.mp3").arg(State.MainList().Count());
        cells[mcArtist] = artist;
        cells[mcAlbumTitle] = album;
        cells[mcYear] = year;
        cells[mcGenre] = genre;
        // A null record: the statistics use only the row's cells.
        State.MainList().Append(nullptr, cells);
    }
    // Eight rows: five of 2004 by Ana (two albums in two letter cases, one untitled row), three
    // without a year by "ana", Bo and no one.
    void EightRows() {
        AddRow("Ana", "First", "2004", "Jazz");
        AddRow("Ana", "first", "2004", "Jazz");
        AddRow("Ana", "Second", "2004", "Jazz");
        AddRow("Ana", "", "2004", "Rock");
        AddRow("Ana", "Second", "2004", "");
        AddRow("ana", "Other", "", "Jazz");
        AddRow("Bo", "B", "", "Rock");
        AddRow("", "B", "", "Rock");
        State.UpdateStatusBar();
    }
    // Flattens a table page into strings of its cells joined by '|', which makes the expectations
    // readable.
    QStringList Table(Page page) const {
        QStringList rows;
        const TTextRows& table = Statistics.Table(page);
        for (int i = 0; i < table.RowCount(); ++i)
            rows.append(table.Cells(i).join(u'|'));
        return rows;
    }
};

TEST_F(StatisticsWindow, ComputesTotalsAndTablesSortedByTracks) {
    EXPECT_EQ(Statistics.StatusLabel(), "0 artist(s)");
    EXPECT_EQ(Statistics.TotalValue(TStatisticsWindowState::TotalTracks), "0");
    EightRows();
    Statistics.StatisticsToolButtonClick();
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(State.StatisticsValid());
    EXPECT_EQ(Table(Page::Artists), QStringList({"Ana|3|5", "<Undefined>|1|1", "Bo|1|1"}));
    // Percentages are a share of all tracks: 5 of 8 rows in 2004 gives 62.50, and the 3 rows with
    // no year give 37.50.
    EXPECT_EQ(Table(Page::Years), QStringList({"2004|5|62.50", "<Undefined>|3|37.50"}));
    EXPECT_EQ(Table(Page::Genres),
              QStringList({"Jazz|4|50.00", "Rock|3|37.50", "<Undefined>|1|12.50"}));
    const char* totals[] = {"3", "5", "8", "2", "3"};
    for (int t = 0; t < TStatisticsWindowState::TotalCount; ++t)
        EXPECT_EQ(Statistics.TotalValue(TStatisticsWindowState::TTotal(t)), totals[t]) << t;
    EXPECT_EQ(Statistics.Page(), Page::Artists);
    EXPECT_EQ(Statistics.StatusLabel(), "3 artist(s)");
    Statistics.SetPage(Page::Years);
    EXPECT_EQ(Statistics.StatusLabel(), "2 year(s)");
    Statistics.SetPage(Page::Genres);
    EXPECT_EQ(Statistics.StatusLabel(), "3 genre(s)");
    EXPECT_FALSE(State.Busy());
    EXPECT_EQ(Ui.CurrentCursor, UiPort::Cursor::Normal);
    EXPECT_EQ(Ui.Cursors.first(), UiPort::Cursor::Background);
    EXPECT_EQ(Ui.ProgressMaximum, 8); // three artists, two years, three genres
    EXPECT_EQ(Ui.ProgressPosition, 8);
}

TEST_F(StatisticsWindow, ASecondCommandShowsTheKeptResultUntilTheListChanges) {
    EightRows();
    Statistics.StatisticsToolButtonClick();
    // The pumped-event count and the reset progress position show whether the second click
    // computes anything at all.
    const int events = Ui.PendingEventCalls;
    Ui.ProgressPosition = 0;
    Statistics.StatisticsToolButtonClick();
    EXPECT_EQ(Shown, 2);
    EXPECT_EQ(Ui.PendingEventCalls, events);
    EXPECT_EQ(Ui.ProgressPosition, 0);

    // Changing the list drops the kept result, so the next click computes from the one new row.
    State.ClearMainList();
    AddRow("Cy", "C", "1999", "Pop");
    State.UpdateStatusBar();
    Statistics.StatisticsToolButtonClick();
    EXPECT_EQ(Shown, 3);
    EXPECT_EQ(Table(Page::Artists), QStringList{"Cy|1|1"});
}

TEST_F(StatisticsWindow, AStopLeavesTheWindowUnshownAndTheFlagClear) {
    EightRows();
    // Eight rows, then three artists, two years and three genres.
    for (int stopAt : {1, 8, 9, 12, 14, 16}) {
        // The counter restarts on each pass, so stopAt counts the pumps of this computation only.
        Ui.PendingEventCalls = 0;
        Ui.OnPendingEvents = [&] {
            if (Ui.PendingEventCalls == stopAt) {
                // The Yes answer is queued before the click, because the click asks whether to
                // stop.
                Ui.Answers.enqueue(true);
                State.ListClick();
            }
        };
        // Setting the flag true and then false leaves the result invalid, so each pass computes
        // afresh and does not show a kept result.
        State.SetStatisticsValid(true);
        State.SetStatisticsValid(false);
        Statistics.StatisticsToolButtonClick();
        EXPECT_EQ(Shown, 0) << stopAt;
        EXPECT_FALSE(State.StatisticsValid()) << stopAt;
        EXPECT_FALSE(State.Busy()) << stopAt;
        EXPECT_FALSE(State.StopRequested()) << stopAt;
        // A stop before the end leaves the genre table short of its three rows.
        EXPECT_TRUE(Table(Page::Genres).size() < 3) << stopAt;
    }
    Ui.OnPendingEvents = {};
    Statistics.StatisticsToolButtonClick();
    EXPECT_EQ(Shown, 1);
}

TEST_F(StatisticsWindow, SelectAssociatedItemsMatchesTheCaptionExactly) {
    EightRows();
    Statistics.StatisticsToolButtonClick();
    // With no table row selected nothing is matched and the window stays open.
    EXPECT_EQ(Statistics.SelectAssociatedItems(Page::Artists), 0); // nothing selected
    EXPECT_EQ(Closed, 0);

    Statistics.Table(Page::Artists).SelectOnly(0); // Ana
    // The match is exact, so the "ana" row (row 5) is not selected with the five "Ana" rows.
    EXPECT_EQ(Statistics.SelectAssociatedItems(Page::Artists), 5);
    EXPECT_EQ(Selected(), std::vector<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(Closed, 1);

    Statistics.Table(Page::Years).SelectOnly(1); // <Undefined>
    // "<Undefined>" is matched as literal text, so the rows without a year are not found; the
    // window closes anyway.
    EXPECT_EQ(Statistics.SelectAssociatedItems(Page::Years), 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Closed, 2);

    Statistics.Table(Page::Genres).SelectOnly(1); // Rock
    EXPECT_EQ(Statistics.SelectAssociatedItems(Page::Genres), 3);
    EXPECT_EQ(Selected(), std::vector<int>({3, 6, 7}));
}

TEST_F(StatisticsWindow, ExportsInTextOrderWithTheirHeaders) {
    AddRow("Ana", "A", "2004", "Jazz");
    AddRow("Ana", "A", "1999", "Jazz");
    AddRow("Ana", "A", "2004", "Jazz");
    AddRow("Ana", "A", "2010", "Jazz");
    State.UpdateStatusBar();
    // The totals of an empty computation read 0.
    Ui.SaveChoices.enqueue({Out.File("totals.csv"), 0});
    // No computation has run yet, so every total reads 0 and the percentage column is empty.
    Statistics.ExportTotals();
    EXPECT_EQ(Out.Read("totals.csv"), "\"Statistic\",\"Items\",\"% Items\"\r\n"
                                      "\"Total number of artists\",\"0\",\"\"\r\n"
                                      "\"Total number of albums\",\"0\",\"\"\r\n"
                                      "\"Total number of tracks\",\"0\",\"\"\r\n"
                                      "\"Total number of years\",\"0\",\"\"\r\n"
                                      "\"Total number of genres\",\"0\",\"\"\r\n");
    Statistics.StatisticsToolButtonClick();
    // The window's table is ordered by tracks, and 2004 comes first with 2 of 4 rows, which is
    // 50.00.
    EXPECT_EQ(Table(Page::Years).first(), "2004|2|50.00");
    Ui.SaveChoices.enqueue({Out.File("years.csv"), 1});
    Statistics.ExportListView(Page::Years);
    // The file is ordered by the year text: 1999, 2004, 2010.
    EXPECT_EQ(Out.Read("years.csv"), "\"Year\",\"Tracks\",\"% Tracks\"\r\n"
                                     "\"1999\",\"1\",\"25.00\"\r\n"
                                     "\"2004\",\"2\",\"50.00\"\r\n"
                                     "\"2010\",\"1\",\"25.00\"\r\n");
    const TSaveFileRequest& request = Ui.SaveRequests.last();
    EXPECT_EQ(request.Caption, "Export");
    EXPECT_EQ(request.Filters, QStringList({"CSV files (*.csv)", "All files (*.*)"}));
    EXPECT_EQ(request.StartFolder,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Again: a backup; any other extension writes nothing and says nothing.
    Ui.SaveChoices.enqueue({Out.File("years.csv"), 0});
    // Exporting to an existing file first keeps the old content under the same name with a ".~csv"
    // extension.
    Statistics.ExportListView(Page::Artists);
    EXPECT_TRUE(Out.Read("years.~csv").startsWith("\"Year\""));
    EXPECT_TRUE(Out.Read("years.csv").startsWith("\"Artist\",\"Albums\",\"Tracks\"\r\n"));
    for (const char* name : {"a.CSV", "a.txt", "a"}) {
        Ui.SaveChoices.enqueue({Out.File(name), 0});
        // Only a name ending in lower-case ".csv" is written; the others leave no file and give no
        // message.
        Statistics.ExportListView(Page::Genres);
        EXPECT_FALSE(QFile::exists(Out.File(name))) << name;
    }
    EXPECT_TRUE(Ui.Messages.isEmpty());
    // A file that cannot be written is reported.
    Ui.SaveChoices.enqueue({Out.File("gone/genres.csv"), 0});
    // The missing "gone" folder makes the write fail, and the failure is reported as an error that
    // names the file.
    Statistics.ExportListView(Page::Genres);
    ASSERT_EQ(Ui.Texts(Kind::Error).size(), 1);
    EXPECT_TRUE(
        Ui.Texts(Kind::Error)[0].startsWith("Cannot write \"" + Out.File("gone/genres.csv")));
}

} // namespace
