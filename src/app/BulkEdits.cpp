/*
 * Builds the main list's context menu state and runs the menu's bulk edits over the selected rows.
 * PopupMenu1Popup enables items from the selection size and from whether the list may change now.
 * Each edit command calls RunBulkEdit with an operation name, a choice of whether a refresh
 * follows, and a function applied to each row. RunBulkEdit drives a TRowEditRun, which hands out
 * each row and its context, counts results, stores changed rows and reports failures.
 */
#include "app/MainWindowState.h"

#include "app/RowEditing.h"
#include "app/ToolExecutables.h"
#include "fixing/BulkTagEdits.h"

namespace {

// The checked entries of a check list option, in its order.
QStringList CheckedTexts(const TCheckList& list) {
    QStringList texts;
    for (const TCheckListItem& item : list)
        if (item.Checked)
            texts.append(item.Text);
    return texts;
}

} // namespace

TContextMenuState TMainWindowState::PopupMenu1Popup() const {
    TContextMenuState menu;
    const int selected = FMainList.SelectedCount();
    // The items that change rows wait while a long operation goes over them.
    const bool canEdit = selected > 0 && CanChangeList();
    // Properties, Explore and the external tagger need exactly one selected row; the edit items
    // accept any non-empty selection.
    menu.Properties = selected == 1 && CanChangeList();
    menu.Explore = selected == 1;
    // Mp3tag follows the toolbar's rule: Mp3tag.exe in its folder and wine to run it.
    menu.Mp3tag =
        selected == 1 && CanRun(TCommand::Mp3tag) && !ToolExecutables::Mp3tag(FOptions).isEmpty();
    // Fix also needs a mismatch in the list, unless the option forces the item on.
    menu.Fix = canEdit && (FMismatchCount > 0 || FOptions.ForceFixStateToEnabled);
    menu.Refresh = canEdit;
    menu.Clear = canEdit;
    menu.AddSuffixToTitle = canEdit;
    menu.LowercaseTitle = canEdit;
    menu.ReplaceByInTitle = canEdit;
    menu.SetGenreTo = canEdit;
    menu.EmbedCoverArt = canEdit;
    // The submenus list only the checked suffixes and genres, in the options' order.
    menu.AddSuffixToTitleItems = CheckedTexts(FOptions.Suffixes);
    menu.SetGenreToItems = CheckedTexts(FOptions.Genres);
    return menu;
}

void TMainWindowState::RunBulkEdit(const QString& operation, TAfterEdit after,
                                   const std::function<TRowResult(TFixRow&, TFixContext&)>& edit) {
    if (!CanChangeList())
        return;
    // The selection is taken once before editing, so the row indices stay fixed for the whole run.
    const std::vector<int> rows = FMainList.SelectedRows();
    TRowEditRun run(*this, operation, rows);
    if (run.Refused()) {
        // A refused run still records its failed count.
        FFailedFileCount = run.FailedCount();
        return;
    }
    {
        // The guard batches list updates for the loop and the refresh; it ends before the failures
        // are reported.
        TMainListUpdateGuard batch(FMainList);
        FUi.SetProgressPosition(0);
        FUi.SetProgressMaximum(int(rows.size()));
        for (const int index : rows) {
            FUi.StepProgress();
            TFixRow row = run.Row(index);
            const TRowResult result = edit(row, run.Context());
            run.Count(result);
            // Only rows whose result is Done are written back; any other row keeps its earlier
            // content.
            if (result.Done())
                run.SetRow(index, row);
        }
        // Values that enter the computed name were changed: every row is shown afresh.
        if (after == TAfterEdit::Refresh)
            RefreshToolButtonClick();
    }
    FFailedFileCount = run.FailedCount();
    run.ReportFailures(QStringLiteral("changed"));
}

void TMainWindowState::AddSuffixToTitlePopupMenuClick(const QString& suffix) {
    // suffix is captured by reference, which holds because RunBulkEdit finishes before this method
    // returns.
    RunBulkEdit(QStringLiteral("Add Suffix to Title"), TAfterEdit::Refresh,
                [&suffix](TFixRow& row, TFixContext& context) {
                    return AddSuffixToTitle(row, context, suffix);
                });
}

void TMainWindowState::LowercaseTitle1Click() {
    RunBulkEdit(QStringLiteral("Lowercase Title"), TAfterEdit::Refresh, LowercaseTitle);
}

void TMainWindowState::ReplaceByInTitle1Click() {
    RunBulkEdit(QStringLiteral("Replace Brackets in Title"), TAfterEdit::Refresh,
                ReplaceBracketsInTitle);
}

void TMainWindowState::SetGenreToPopupMenuClick(const QString& genre) {
    RunBulkEdit(
        QStringLiteral("Set Genre"), TAfterEdit::Nothing,
        [&genre](TFixRow& row, TFixContext& context) { return SetGenreTo(row, context, genre); });
}

void TMainWindowState::EmbedCoverArt1Click() {
    RunBulkEdit(QStringLiteral("Embed Cover Art"), TAfterEdit::Nothing, EmbedCoverArt);
}

void TMainWindowState::Comments1Click() {
    RunBulkEdit(QStringLiteral("Clear Comments"), TAfterEdit::Nothing, ClearComments);
}

void TMainWindowState::CoverArt1Click() {
    RunBulkEdit(QStringLiteral("Clear Cover Art"), TAfterEdit::Nothing, ClearCoverArt);
}

void TMainWindowState::Genre1Click() {
    RunBulkEdit(QStringLiteral("Clear Genre"), TAfterEdit::Nothing, ClearGenre);
}

void TMainWindowState::TitleSuffix1Click() {
    RunBulkEdit(QStringLiteral("Clear Title Suffix"), TAfterEdit::Refresh, ClearTitleSuffix);
}

void TMainWindowState::TrackNumber1Click() {
    RunBulkEdit(QStringLiteral("Clear Track Number"), TAfterEdit::Refresh, ClearTrackNumber);
}
