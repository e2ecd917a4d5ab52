/*
 * Keeps the statistics window's content apart from its widgets. Compute copies four cells of each
 * main-list row, counts them through ComputeStatistics under a long operation, and Fill turns the
 * result into locale-grouped totals and three sorted text tables, then shows the Artists page. The
 * main window's statistics-valid flag decides whether the Statistics command counts again or
 * reuses the kept tables. SelectAssociatedItems goes back from a table row to the main list, and
 * the exports turn a table or the totals into CSV bytes behind a save dialog that accepts only
 * .csv names. OnShow, OnClose and OnChanged let the window follow.
 */
#include "app/StatisticsWindowState.h"

#include "app/MainWindowState.h"
#include "export/CsvFormat.h"
#include "export/ExportFile.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Indexed by TPage (Artists, Years, Genres): the main-list column a page's captions come from, the
// noun of its status label, and the column holding its track counts (Artists shows Albums before
// Tracks, so 2; the others 1).
constexpr int MainColumnOf[] = {mcArtist, mcYear, mcGenre};
constexpr const char* RowNoun[] = {" artist(s)", " year(s)", " genre(s)"};
constexpr int TracksColumn[] = {2, 1, 1};

// Grouped in the user's locale, so 12345 reads as "12,345" in an English locale.
QString TotalText(int value) {
    return QLocale().toString(value);
}

// Two decimals and "." whatever the locale.
QString Percentage(int tracks, int rows) {
    // The share of all counted tracks: 3 of 8 gives "37.50"; with no tracks at all it gives "0.00"
    // instead of dividing by zero.
    return QString::number(rows > 0 ? tracks * 100.0 / rows : 0.0, 'f', 2);
}

} // namespace

TStatisticsWindowState::TStatisticsWindowState(TMainWindowState& state) : FState(state) {
    for (int page = 0; page < PageCount; ++page) {
        // The sorter is bound to its table, so the table is made first; both live as long as this
        // object.
        FTables[page] = std::make_unique<TTextRows>(3);
        FSorts[page] = std::make_unique<TListSort>(*FTables[page], QLocale());
    }
    // An empty result gives "0" totals, empty tables and the Artists page before the first count.
    Fill({});
}

// Indexed by TTotal, so the order of the titles must follow that enum.
QString TStatisticsWindowState::TotalTitle(TTotal total) {
    static const char* const titles[] = {
        "Total number of artists :", "Total number of albums :", "Total number of tracks :",
        "Total number of years :", "Total number of genres :"};
    return QString::fromLatin1(titles[total]);
}

QStringList TStatisticsWindowState::ColumnCaptions(TPage page) {
    switch (page) {
    case Artists:
        return {QStringLiteral("Artist"), QStringLiteral("Albums"), QStringLiteral("Tracks")};
    case Years:
        return {QStringLiteral("Year"), QStringLiteral("Tracks"), QStringLiteral("% Tracks")};
    default:
        return {QStringLiteral("Genre"), QStringLiteral("Tracks"), QStringLiteral("% Tracks")};
    }
}

// Reuses the kept tables while the flag holds; a stopped count returns before OnShow, so the
// window opens only over a finished result.
void TStatisticsWindowState::StatisticsToolButtonClick() {
    if (!FState.CanRun(TCommand::Statistics))
        return;
    if (!FState.StatisticsValid()) {
        if (!Compute())
            return;
    }
    if (OnShow)
        OnShow();
}

bool TStatisticsWindowState::Compute() {
    const TMainList& list = FState.MainList();
    // The list's version when the rows were copied, compared at the end to learn whether the list
    // changed during the count.
    const quint64 counted = list.ContentsVersion();
    // The cells are copied first, so the counting works on this snapshot and never reads the list
    // itself.
    QList<TStatisticsRow> rows;
    rows.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        rows.append({list.Cell(i, mcArtist), list.Cell(i, mcAlbumTitle), list.Cell(i, mcYear),
                     list.Cell(i, mcGenre)});
    TStatistics statistics;
    {
        TLongOperation operation(FState, UiPort::Cursor::Background, FState.StatusText(),
                                 list.Count());
        // The progress first runs over the rows; whenever ComputeStatistics reports a new phase
        // with its entry count, the operation gets that total and steps remembers it, and the bar
        // is set to the last total at the end so it ends full.
        int steps = list.Count();
        statistics = ComputeStatistics(rows, {[&operation] { return operation.Step(); },
                                              [&](int entries) {
                                                  steps = entries;
                                                  operation.SetPhase(FState.StatusText(), entries);
                                              }});
        FState.Ui().SetProgressPosition(steps);
    }
    Fill(statistics);
    // Stopped, or the list changed meanwhile (its version moved): the tables are still filled but
    // not kept as valid, so the next Statistics command counts again.
    FState.SetStatisticsValid(!statistics.Stopped && list.ContentsVersion() == counted);
    return !statistics.Stopped;
}

// Rebuilds all text from the result: the totals, then each page's rows, Artists with album and
// track counts, Years and Genres with tracks and their share of all tracks.
void TStatisticsWindowState::Fill(const TStatistics& statistics) {
    const int values[] = {statistics.Artists, statistics.Albums, statistics.Tracks,
                          statistics.Years, statistics.Genres};
    for (int total = 0; total < TotalCount; ++total)
        FTotals[total] = TotalText(values[total]);
    const QList<TStatisticsEntry>* entries[] = {&statistics.ArtistEntries, &statistics.YearEntries,
                                                &statistics.GenreEntries};
    for (int page = 0; page < PageCount; ++page) {
        TTextRows& table = *FTables[page];
        table.Clear();
        for (const TStatisticsEntry& entry : *entries[page]) {
            if (page == Artists)
                table.AddRow(
                    {entry.Caption, QString::number(entry.Albums), QString::number(entry.Tracks)});
            else
                table.AddRow({entry.Caption, QString::number(entry.Tracks),
                              Percentage(entry.Tracks, statistics.Tracks)});
        }
        // Each table is sorted again on its tracks column after every fill.
        FSorts[page]->Sort(TracksColumn[page], false);
    }
    // Returning to the Artists page also recounts the status label and fires OnChanged.
    SetPage(Artists);
}

void TStatisticsWindowState::SetPage(TPage page) {
    FPage = page;
    // For example, 42 rows on the Years page read "42 year(s)".
    FStatusLabel = QString::number(FTables[page]->RowCount()) + QString::fromLatin1(RowNoun[page]);
    if (OnChanged)
        OnChanged();
}

int TStatisticsWindowState::SelectAssociatedItems(TPage page) {
    const int selected = FTables[page]->SelectedRow();
    // No table row selected: only the status bar is refreshed, the window stays open and 0 is
    // returned.
    if (selected < 0) {
        FState.UpdateStatusBar();
        return 0;
    }
    // Column 0 holds the caption, compared exactly, letter case included, against the main-list
    // cells.
    const QString caption = FTables[page]->CellText(selected, 0);
    TMainList& list = FState.MainList();
    int count = 0;
    int first = -1;
    {
        // Every row is set under one update guard, so rows that were selected before and do not
        // match are cleared.
        TMainListUpdateGuard batch(list);
        for (int i = 0; i < list.Count(); ++i) {
            const bool match = list.Cell(i, MainColumnOf[page]) == caption;
            list.SetSelected(i, match);
            // The count's value before the first increment is 0, which marks the first matching
            // row for focus.
            if (match && count++ == 0)
                first = i;
        }
    }
    // Focus moves only when something matched, after the guard has ended.
    if (first >= 0)
        list.FocusRow(first);
    if (OnClose)
        OnClose();
    FState.UpdateStatusBar();
    return count;
}

// Built from the table's displayed text whatever its on-screen sort: whole lines are compared with
// a case-insensitive collator, and the stable sort keeps the table order of lines that compare
// equal.
QByteArray TStatisticsWindowState::TableCsv(TPage page) const {
    const TTextRows& table = *FTables[page];
    QStringList lines;
    lines.reserve(table.RowCount());
    for (int row = 0; row < table.RowCount(); ++row)
        lines.append(CsvFormat::Line(table.Cells(row)));
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    // The header line of the page's column captions goes first, outside the sort; the lines are
    // joined with no separator and encoded as UTF-8.
    return (CsvFormat::Line(ColumnCaptions(page)) + lines.join(QString())).toUtf8();
}

// One row per total in TTotal order; the third column, % Items, stays empty for every total.
QByteArray TStatisticsWindowState::TotalsCsv() const {
    QList<QStringList> rows;
    for (int total = 0; total < TotalCount; ++total) {
        QString title = TotalTitle(TTotal(total));
        title.chop(2); // " :"
        rows.append({title, FTotals[total], QString()});
    }
    return CsvFormat::Document(
        {QStringLiteral("Statistic"), QStringLiteral("Items"), QStringLiteral("% Items")}, rows);
}

QString TStatisticsWindowState::PickCsvFile() {
    // Starts the dialog in the open file's folder; with no file open QFileInfo would give ".", so
    // the documents folder is used instead.
    QString start = QFileInfo(FState.OpenFileName()).path();
    if (FState.OpenFileName().isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const TSaveFileChoice choice = FState.Ui().PickSaveFile(
        {QStringLiteral("Export"),
         start,
         {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*.*)")},
         0,
         QStringLiteral("csv"),
         FState.Options().PromptBeforeOverwritingFiles});
    // Any other extension, in any letter case, writes nothing and says nothing.
    return ExportFile::Extension(choice.FileName) == u".csv" ? choice.FileName : QString();
}

// A failed write is reported as an error message built from the file name and the error text; the
// caller gets no result.
void TStatisticsWindowState::WriteCsv(const QString& fileName, const QByteArray& bytes) {
    QString error;
    if (!ExportFile::Write(fileName, bytes, ExportFile::TBackup::Keep, error))
        FState.Ui().ShowMessage(UiPort::MessageKind::Error,
                                ExportFile::WriteErrorMessage(fileName, error));
}

void TStatisticsWindowState::ExportListView(TPage page) {
    const QString fileName = PickCsvFile();
    if (!fileName.isEmpty())
        WriteCsv(fileName, TableCsv(page));
}

void TStatisticsWindowState::ExportTotals() {
    const QString fileName = PickCsvFile();
    if (!fileName.isEmpty())
        WriteCsv(fileName, TotalsCsv());
}
