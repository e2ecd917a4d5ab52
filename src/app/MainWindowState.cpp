/*
 * Builds the window state and keeps each command's enabled flag in step with the row count, the
 * mismatch count and the options; CommandEnabled adds the operation gate on top. TOperationHold
 * counts holds on that gate. TLongOperation wraps one hold together with the busy flag, cursor,
 * status and progress. Its Step and KeepResponsive let pending events run, during which ListClick
 * may set a stop request that they then turn into a stop.
 */
#include "app/MainWindowState.h"

#include "app/OptionsDialogState.h"
#include "app/PropertiesDialogState.h"
#include "app/ToolCommands.h"
#include "app/ToolExecutables.h"

namespace {

// Commands that do not depend on the list: enabled unless the operation gate closes them.
constexpr TCommand AlwaysAvailable[] = {TCommand::Browse,          TCommand::Open,
                                        TCommand::UndoLastChanges, TCommand::UndoHistory,
                                        TCommand::UpdateDataFiles, TCommand::Options,
                                        TCommand::ReleaseNotes,    TCommand::CheckForUpdates,
                                        TCommand::About,           TCommand::Exit};

} // namespace

TMainWindowState::TMainWindowState(UiPort& ui, const TMainWindowPaths& paths)
    : FUi(ui), FPaths(paths), FStore(paths.StoreFileName, &ui),
      FLog(paths.LogFileName, !paths.ReadOnly),
      FOptionsDialog(std::make_unique<TOptionsDialogState>(*this)),
      FPropertiesDialog(std::make_unique<TPropertiesDialogState>(*this)),
      FTools(std::make_unique<TToolCommands>(*this)) {
    if (paths.ReadOnly)
        FReadOnlyStore.emplace(FStore, TSettingsStore::TBatch::Mode::ReadOnly);
    // Every other command starts disabled, from the value-initialised FEnabled, until
    // UpdateCommandStates runs.
    for (TCommand c : AlwaysAvailable)
        FEnabled[std::size_t(c)] = true;
    // A find hit focuses the row and then goes through ListClick, so the tooltip follows the found
    // row as it would after a click.
    FListView.OnFindHit = [this](int row) {
        FMainList.FocusRow(row);
        ListClick();
    };
}

TMainWindowState::~TMainWindowState() {
    // Rows point into the catalogue: empty the list before the records go.
    FMainList.Clear();
    ClearMP3FileDataList(FCatalogue);
}

TFileAnalysisContext TMainWindowState::AnalysisContext() {
    return {FCatalogue, FReferenceData, FLog, FOptions, &FKeptTagBytes, &FUnreadableTags};
}

void TMainWindowState::SetEnabled(TCommand c, bool enabled) {
    FEnabled[std::size_t(c)] = enabled;
}

void TMainWindowState::SetStatusText(const QString& text) {
    FStatusText = text;
    FUi.SetStatusText(text);
    emit StatusTextChanged(text);
}

void TMainWindowState::UpdateStatusBar() {
    SetStatusText(
        QStringLiteral("%1 file(s) - %2 mismatch(es)").arg(FMainList.Count()).arg(FMismatchCount));
    UpdateCommandStates();
}

void TMainWindowState::UpdateCommandStates() {
    const bool any = FMainList.Count() > 0;
    for (TCommand c : {TCommand::Export, TCommand::Find, TCommand::Refresh, TCommand::Statistics})
        SetEnabled(c, any);
    // For example, 10 rows with 0 mismatches leave Fix disabled while ForceFixStateToEnabled is
    // off, and enable it once that option is on.
    SetEnabled(TCommand::Fix, FMismatchCount > 0 || (FOptions.ForceFixStateToEnabled && any));
    // With no rows the executables are not looked for.
    SetEnabled(TCommand::MP3val, any && !ToolExecutables::MP3val(FOptions).isEmpty());
    SetEnabled(TCommand::MP3Gain, any && !ToolExecutables::MP3Gain(FOptions).isEmpty());
    SetEnabled(TCommand::Mp3tag, any && !ToolExecutables::Mp3tag(FOptions).isEmpty());
    emit CommandStatesChanged();
}

void TMainWindowState::ListClick() {
    if (FBusy) {
        // While busy, a click never updates the tooltip, and with a refused stop it does nothing
        // at all.
        if (FStopRefused)
            return;
        if (FUi.AskYesNo(QStringLiteral("Do you want to stop processing?"))) {
            // Only the request is set here; the operation acts on it at its next Step or
            // KeepResponsive.
            FStopRequest = true;
            FUi.SetCursor(UiPort::Cursor::Normal);
        }
        return;
    }
    QString tip;
    const int row = FMainList.FirstSelected();
    if (row >= 0) {
        const TMP3FileData* data = FMainList.Row(row).Data;
        // A record genre of "Rock" with "Pop" in the Genre cell gives "Suggested Genre: Rock"; an
        // equal or empty genre gives no tip.
        if (data && !data->MyMP3Genre.isEmpty() && data->MyMP3Genre != FMainList.Cell(row, mcGenre))
            tip = QStringLiteral("Suggested Genre: ") + data->MyMP3Genre;
    }
    // The signal fires only on a change, so clicks on rows with the same tip emit nothing.
    if (tip != FListToolTip) {
        FListToolTip = tip;
        emit ListToolTipChanged(tip);
    }
    FListView.FindRefresh();
}

void TMainWindowState::ClearMainList() {
    FMainList.Clear();
    FMismatchCount = 0;
    FUnreadableTags.clear();
    // The commands that need rows (Mp3tag among them) wait for the list to have some again;
    // with none, this only disables.
    UpdateCommandStates();
}

TOperationHold::TOperationHold(TMainWindowState& state) : FState(state) {
    // CanRun reads FOperationHolds, so command states change here without FEnabled changing; both
    // ends announce it.
    ++FState.FOperationHolds;
    emit FState.CommandStatesChanged();
}

TOperationHold::~TOperationHold() {
    --FState.FOperationHolds;
    emit FState.CommandStatesChanged();
}

TLongOperation::TLongOperation(TMainWindowState& state, UiPort::Cursor cursor,
                               const QString& statusText, int steps)
    : FHold(state), FState(state) {
    UiPort& ui = state.Ui();
    ui.SetCursor(cursor);
    state.SetStatusText(statusText);
    ui.SetProgressPosition(0);
    ui.SetProgressMaximum(steps);
    state.FBusy = true;
}

void TLongOperation::RefuseStop() {
    FState.FStopRefused = true;
}

void TLongOperation::SetPhase(const QString& statusText, int steps) {
    FState.SetStatusText(statusText);
    FState.Ui().SetProgressPosition(0);
    FState.Ui().SetProgressMaximum(steps);
}

TLongOperation::~TLongOperation() {
    // All three flags are reset whatever ended the operation, so no stop request or refusal
    // carries into the next one.
    FState.FBusy = false;
    FState.FStopRequest = false;
    FState.FStopRefused = false;
    // The commands that depend on the list follow it; the gate opens when the hold goes.
    FState.UpdateCommandStates();
    FState.Ui().SetCursor(UiPort::Cursor::Normal);
}

bool TLongOperation::KeepResponsive() {
    FState.Ui().ProcessPendingEvents();
    if (FState.FStopRequest) {
        // Busy is cleared at once, so later list clicks act as idle ones, while the hold keeps the
        // gate closed until the operation's scope ends.
        FState.FBusy = false;
        FState.FStopRequest = false;
        FStopped = true;
        return false;
    }
    return true;
}

bool TLongOperation::Step() {
    if (!KeepResponsive())
        return false;
    FState.Ui().StepProgress();
    return true;
}
