/*
 * Lists the kept runs that changed files and undoes the one the user picks, sharing the main
 * window state. Connect routes the Undo Last Changes action straight to TUndoRuns and the Undo
 * History action to Execute. Execute checks that the command may run, reloads the runs and shows
 * the dialog modally; Undo passes the chosen row index to TUndoRuns and reloads the list when it
 * reports success. Rows are built in the order of FRuns, so a row index is also a run index.
 */
#include "gui/UndoHistoryDialog.h"

#include "app/MainWindowState.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

UndoHistoryDialog::UndoHistoryDialog(TMainWindowState& state, QWidget* parent)
    : QDialog(parent), FState(state), FUndoRuns(state) {
    setObjectName(QStringLiteral("UndoHistoryDialog"));
    setWindowTitle(QStringLiteral("Undo History"));
    resize(560, 360);
    FList = new QTreeWidget;
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Operation"),
                            QStringLiteral("Files"), QStringLiteral("Undoable")});
    FList->header()->setStretchLastSection(false);
    // Only the Operation column stretches; ShowRuns sizes the others to their contents.
    FList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox;
    FUndo = buttons->addButton(QStringLiteral("Undo"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FUndo, &QPushButton::clicked, this, &UndoHistoryDialog::UndoChosen);
    connect(FList, &QTreeWidget::currentItemChanged, this,
            [this] { FUndo->setEnabled(FList->currentItem() != nullptr); });
}

void UndoHistoryDialog::Connect(QAction* undoLastChanges, QAction* undoHistory) {
    connect(undoLastChanges, &QAction::triggered, this,
            [this] { FUndoRuns.UndoLastChangesClick(); });
    connect(undoHistory, &QAction::triggered, this, &UndoHistoryDialog::Execute);
}

void UndoHistoryDialog::Execute() {
    // Nothing is shown when the main state does not allow Undo History right now.
    if (!FState.CanRun(TCommand::UndoHistory))
        return;
    ShowRuns();
    // Modal to the window, without an event loop of its own.
    setModal(true);
    show();
    raise();
}

void UndoHistoryDialog::ShowRuns() {
    // The runs are copied here so row indexes match FRuns until the next reload.
    FRuns = FUndoRuns.Runs();
    FList->clear();
    for (qsizetype i = 0; i < FRuns.size(); ++i) {
        auto* item = new QTreeWidgetItem(FList, TUndoRuns::HistoryCells(FRuns, i));
        // Column 2 holds the file count and is right aligned like a number.
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int c = 0; c < FList->columnCount(); ++c)
        if (c != 1)
            FList->resizeColumnToContents(c);
    // The first row is made current so Undo works without a click; an empty list leaves Undo
    // disabled.
    if (FList->topLevelItemCount() > 0)
        FList->setCurrentItem(FList->topLevelItem(0));
    FUndo->setEnabled(FList->currentItem() != nullptr);
}

void UndoHistoryDialog::UndoChosen() {
    // The index is -1 with no current item, but Undo is disabled in that case.
    const int index = FList->indexOfTopLevelItem(FList->currentItem());
    if (FUndoRuns.UndoRunClick(FRuns, index))
        ShowRuns();
}
