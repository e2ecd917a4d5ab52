/*
 * Builds the statistics dialog and keeps it in step with a TStatisticsWindowState that it owns.
 * The constructor lays out the totals group, one tab per page (a table, plus a bar chart for every
 * page but Artists), the status label and Close, then hooks the state's OnShow, OnClose and
 * OnChanged to exec, accept and ShowState. Widget events go to the state: tab switches call
 * SetPage, row selection calls SelectOnly, header clicks change the sorting, and double clicks or
 * the menu select associated items. ShowState then redraws every total, every table and chart, the
 * current tab and the status label from the state.
 */
#include "gui/StatisticsWindow.h"

#include "gui/BarChart.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using TPage = TStatisticsWindowState::TPage;

namespace {

// Indexed by page number, so the order must match the TPage values the tabs are created from.
constexpr const char* PageCaptions[] = {"Artists", "Years", "Genres"};
// Pixel widths of the three table columns, the same on every page.
constexpr int ColumnWidths[] = {200, 150, 150};

} // namespace

StatisticsWindow::StatisticsWindow(TMainWindowState& mainState, QWidget* parent)
    : QDialog(parent), FState(mainState) {
    setWindowTitle(QStringLiteral("Statistics"));
    setObjectName(QStringLiteral("StatisticsWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTotals());
    FPages = new QTabWidget;
    // Tab index equals page number; currentChanged and ShowState both rely on this when they
    // convert between the two.
    for (int page = 0; page < TStatisticsWindowState::PageCount; ++page)
        FPages->addTab(CreatePage(TPage(page)), QString::fromLatin1(PageCaptions[page]));
    layout->addWidget(FPages, 1);
    FStatusLabel = new QLabel;
    layout->addWidget(FStatusLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(FPages, &QTabWidget::currentChanged, this,
            [this](int page) { FState.SetPage(TPage(page)); });

    // The state opens and closes the window through these callbacks; OnShow makes it modal via
    // exec.
    FState.OnShow = [this] { exec(); };
    FState.OnClose = [this] { accept(); };
    FState.OnChanged = [this] { ShowState(); };
    // Runs after FTotals, FTables, FCharts and FPages are all filled, since ShowState uses every
    // one of them.
    ShowState();
    resize(640, 620);
}

// One row per total, title in column 0 and value in column 1; ShowState fills the value labels
// later.
QWidget* StatisticsWindow::CreateTotals() {
    auto* group = new QGroupBox(QStringLiteral("MP3"));
    auto* grid = new QGridLayout(group);
    for (int total = 0; total < TStatisticsWindowState::TotalCount; ++total) {
        grid->addWidget(
            new QLabel(TStatisticsWindowState::TotalTitle(TStatisticsWindowState::TTotal(total))),
            total, 0);
        FTotals[total] = new QLabel;
        grid->addWidget(FTotals[total], total, 1, Qt::AlignRight);
    }
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(group, &QWidget::customContextMenuRequested, this, [this, group](const QPoint& pos) {
        // The menu lives on the stack because exec blocks until an action is chosen or the menu is
        // dismissed.
        QMenu menu;
        connect(menu.addAction(QStringLiteral("Export...")), &QAction::triggered, this,
                [this] { FState.ExportTotals(); });
        menu.exec(group->mapToGlobal(pos));
    });
    return group;
}

QWidget* StatisticsWindow::CreatePage(TPage page) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    // Fixed at three columns; ShowTable and the width loop below assume that count.
    auto* table = new QTableWidget(0, 3);
    table->setHorizontalHeaderLabels(TStatisticsWindowState::ColumnCaptions(page));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < 3; ++c)
        table->setColumnWidth(c, ColumnWidths[c]);
    // The selection stays visible when the table loses the focus.
    QPalette palette = table->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    table->setPalette(palette);
    // Stored per page so ShowTable, SelectEntry and the accessors can reach the table.
    FTables[page] = table;
    layout->addWidget(table, 2);

    connect(table, &QTableWidget::itemSelectionChanged, this, [this, page, table] {
        const QList<QTableWidgetItem*> items = table->selectedItems();
        // With single row selection the first selected item gives the row; an empty selection
        // reports -1.
        FState.Table(page).SelectOnly(items.isEmpty() ? -1 : items.first()->row());
    });
    connect(table, &QTableWidget::cellDoubleClicked, this,
            [this, page] { FState.SelectAssociatedItems(page); });
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, page](int c) {
        // The table is rebuilt right away so the rows and the header's sort indicator show the
        // sorting the state now holds.
        FState.Sorting(page).ColumnClick(c);
        ShowTable(page);
    });
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, page, table](const QPoint& pos) {
                QMenu menu;
                QAction* select = menu.addAction(QStringLiteral("Select Associated Item(s)"));
                QFont bold = select->font();
                bold.setBold(true);
                select->setFont(bold);
                connect(select, &QAction::triggered, this,
                        [this, page] { FState.SelectAssociatedItems(page); });
                menu.addSeparator();
                connect(menu.addAction(QStringLiteral("Export...")), &QAction::triggered, this,
                        [this, page] { FState.ExportListView(page); });
                menu.exec(table->viewport()->mapToGlobal(pos));
            });

    // Only Years and Genres get a chart; the Artists entry of FCharts stays null, which ShowTable
    // checks.
    if (page != TStatisticsWindowState::Artists) {
        auto* chart = new BarChart;
        FCharts[page] = chart;
        layout->addWidget(chart, 1);
        // A click on a bar selects the matching table row, and that selection then reaches the
        // state through itemSelectionChanged.
        connect(chart, &BarChart::EntryClicked, this,
                [this, page](int row) { SelectEntry(page, row); });
    }
    return widget;
}

// Rebuilds the whole table from the state's rows, then passes each row's column 0 text and column
// 1 number to the chart.
void StatisticsWindow::ShowTable(TPage page) {
    const TTextRows& rows = FState.Table(page);
    QTableWidget* table = FTables[page];
    // Painting is switched off while every cell is replaced so the table is not redrawn item by
    // item.
    table->setUpdatesEnabled(false);
    table->clearSelection();
    table->setRowCount(rows.RowCount());
    QList<std::pair<QString, int>> entries;
    for (int row = 0; row < rows.RowCount(); ++row) {
        for (int c = 0; c < 3; ++c)
            table->setItem(row, c, new QTableWidgetItem(rows.CellText(row, c)));
        // Column 1 is read as a count; text that is not a number gives 0 and so a zero-length bar.
        entries.append({rows.CellText(row, 0), rows.CellText(row, 1).toInt()});
    }
    table->setUpdatesEnabled(true);
    const TListSort& sort = FState.Sorting(page);
    // A negative LastSortIndex means no column is sorted, so the indicator is hidden.
    table->horizontalHeader()->setSortIndicatorShown(sort.LastSortIndex() >= 0);
    table->horizontalHeader()->setSortIndicator(
        sort.LastSortIndex(), sort.LastSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (FCharts[page]) {
        // Years are drawn in year order on a sequence axis, while other pages are drawn biggest
        // first as categories.
        const bool years = page == TStatisticsWindowState::Years;
        FCharts[page]->SetBars(years ? YearBars(entries) : BiggestFirstBars(entries),
                               years ? BarChart::TAxis::Sequence : BarChart::TAxis::Categories);
    }
}

// Redraws everything from the state; OnChanged calls it after each change.
void StatisticsWindow::ShowState() {
    for (int total = 0; total < TStatisticsWindowState::TotalCount; ++total)
        FTotals[total]->setText(FState.TotalValue(TStatisticsWindowState::TTotal(total)));
    for (int page = 0; page < TStatisticsWindowState::PageCount; ++page)
        ShowTable(TPage(page));
    if (FPages->currentIndex() != FState.Page()) {
        // Blocks currentChanged so setting the tab from the state does not call SetPage back into
        // it.
        const QSignalBlocker block(FPages);
        FPages->setCurrentIndex(FState.Page());
    }
    FStatusLabel->setText(FState.StatusLabel());
}

// The row comes from a bar click; selecting it fires the table's selection handler, which updates
// the state.
void StatisticsWindow::SelectEntry(TPage page, int row) {
    QTableWidget* table = FTables[page];
    table->selectRow(row);
    table->scrollToItem(table->item(row, 0));
}
