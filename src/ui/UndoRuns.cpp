/*
 * Lists the journalled runs of file changes, describes each one for a history view, and undoes a
 * chosen run together with the other runs that RunsToUndo puts into its undo order. Undoable
 * previews the undo by calling UndoJournalRuns without a journal. Undo claims the library folder
 * and records the undo as a new journal run. UndoRunClick asks first, runs Undo inside a long
 * operation that cannot be stopped, and then ReadListAgain reloads the main list under the
 * restored names. FRefused carries a refused claim from Undo back to UndoRunClick.
 */
#include "ui/UndoRuns.h"

#include "ui/MainWindowState.h"

#include "catalogue/FileAnalysis.h"
#include "fixing/LibraryLock.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace {

QString StartText(const TJournalRun& run) {
    return run.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The folder that holds every file the runs name, under the names before and after them.
QString LibraryOfRuns(const QList<const TJournalRun*>& runs) {
    QStringList folders;
    // Empty paths are skipped, so a file without an After name or a pending move adds only its
    // Before folder; the same folder may be added many times.
    const auto add = [&folders](const QString& path) {
        if (!path.isEmpty())
            folders.append(QFileInfo(path).path());
    };
    for (const TJournalRun* run : runs)
        for (const TJournalledFile& file : run->Files) {
            add(file.Before.Path);
            add(file.After ? file.After->Path : QString());
            add(file.PendingMove);
        }
    return CommonFolder(folders);
}

} // namespace

TUndoRuns::TUndoRuns(TMainWindowState& state) : FState(state) {}

QList<TJournalRun> TUndoRuns::Runs() const {
    const QString folder = FState.JournalFolder();
    // Without a journal folder, nothing is read and there is nothing to undo.
    return folder.isEmpty() ? QList<TJournalRun>() : ListJournalRuns(folder);
}

QString TUndoRuns::Question(const TJournalRun& run) {
    // The English locale groups digits, so 1234 files read "1,234".
    return QStringLiteral("Undo the %1 of %2 file(s) made on %3?")
        .arg(run.Operation, QLocale(QLocale::English).toString(run.Files.size()), StartText(run));
}

// Only the files of the run at index are counted, though the newer runs it depends on are undone
// too; 3 restored and 1 left alone give "Partly", and a run with no restorable file gives "No".
QString TUndoRuns::Undoable(const QList<TJournalRun>& runs, qsizetype index) {
    int restored = 0;
    int leftAlone = 0;
    for (const TUndoneFile& file : UndoJournalRuns(RunsToUndo(runs, index), nullptr)) {
        if (file.RunId != runs[index].Id)
            continue;
        ++(file.LeftAlone() ? leftAlone : restored);
    }
    if (restored == 0)
        return QStringLiteral("No");
    return leftAlone == 0 ? QStringLiteral("Yes") : QStringLiteral("Partly");
}

QList<TUndoneFile> TUndoRuns::Undo(const QList<TJournalRun>& runs, qsizetype index, bool dryRun) {
    const QList<const TJournalRun*> order = RunsToUndo(runs, index);
    // This is reset before the dry-run return, so a preview never reports a refusal left over from
    // an earlier call.
    FRefused = false;
    if (dryRun)
        return UndoJournalRuns(order, nullptr);
    // The claim covers the common folder of every file in the whole undo order, and it is held
    // until this method returns.
    const TLibraryClaim claim(FState.LibraryClaims(), LibraryOfRuns(order), FState.Ui());
    if (claim.Refused()) {
        FRefused = true;
        return {};
    }
    QList<TUndoneFile> files;
    {
        TRunJournal journal(FState.JournalFolder(),
                            QStringLiteral("Undo ") + runs[index].Operation);
        files = UndoJournalRuns(order, &journal);
    }
    int leftAlone = 0;
    for (const TUndoneFile& file : files) {
        if (!file.LeftAlone())
            continue;
        ++leftAlone;
        // Each file left alone gets its own log line with its current name, its old name and the
        // reason.
        FState.Log().SetLogText(QStringLiteral("File not restored // File=") + file.Path +
                                QStringLiteral(" // Old name=") + file.Original +
                                QStringLiteral(" // ") + UndoOutcomeText(file));
    }
    if (leftAlone > 0)
        FState.Ui().ShowMessage(UiPort::MessageKind::Warning,
                                QStringLiteral("%1 file(s) could not be restored.\rThe activity "
                                               "log names each file and the reason:\r%2")
                                    .arg(leftAlone)
                                    .arg(FState.Log().FileName()));
    return files;
}

void TUndoRuns::UndoLastChangesClick() {
    if (!FState.CanRun(TCommand::UndoLastChanges))
        return;
    const QList<TJournalRun> runs = Runs();
    if (runs.isEmpty()) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Information,
                                QStringLiteral("There are no changes to undo."));
        return;
    }
    // Only the first run that Runs returns is offered, with the same question and follow-up as a
    // pick from the history.
    UndoRunClick(runs, 0);
}

QStringList TUndoRuns::HistoryCells(const QList<TJournalRun>& runs, qsizetype index) {
    const TJournalRun& run = runs[index];
    return {StartText(run), run.Operation, QLocale(QLocale::English).toString(run.Files.size()),
            Undoable(runs, index)};
}

bool TUndoRuns::UndoRunClick(const QList<TJournalRun>& runs, qsizetype index) {
    if (!FState.CanRun(TCommand::UndoHistory) || index < 0 || index >= runs.size())
        return false;
    QString question = Question(runs[index]);
    // RunsToUndo includes the chosen run itself, so one is subtracted to count the others.
    const qsizetype newer = RunsToUndo(runs, index).size() - 1;
    if (newer > 0)
        question += QStringLiteral("\rThe %1 newer run(s) that changed the same files are undone "
                                   "first.")
                        .arg(newer);
    if (!FState.Ui().AskYesNo(question))
        return false;
    QList<TUndoneFile> undone;
    {
        // Neither the undo nor the list read again after it may end half-way.
        TLongOperation operation(FState, UiPort::Cursor::Busy, QStringLiteral("Undoing changes"),
                                 0);
        operation.RefuseStop();
        undone = Undo(runs, index, false);
    }
    // After a refused claim, the list is not read again; only the status bar is updated.
    if (FRefused) {
        FState.UpdateStatusBar();
        return false;
    }
    ReadListAgain(undone);
    return true;
}

void TUndoRuns::ReadListAgain(const QList<TUndoneFile>& undone) {
    QStringList files;
    const TMainList& list = FState.MainList();
    // Rows without file data add nothing.
    for (int row = 0; row < list.Count(); ++row)
        if (const TMP3FileData* data = list.Row(row).Data)
            files.append(data->FileName);
    if (files.isEmpty())
        return;
    // Each listed file followed through the renames the undo made, in the order it made them.
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < files.size(); ++i)
        at.insert(files[i], i);
    for (const TUndoneFile& file : undone) {
        const auto found = at.constFind(file.Path);
        // A file left alone keeps its listed name.
        if (file.LeftAlone() || found == at.constEnd())
            continue;
        const qsizetype i = *found;
        at.erase(found);
        files[i] = file.Original;
        at.insert(file.Original, i);
    }
    TLongOperation operation(FState, UiPort::Cursor::Busy, QStringLiteral("Processing files"),
                             int(files.size()));
    operation.RefuseStop();
    // The list and the catalogue are emptied, then each file is analysed again in its old row
    // order.
    FState.ClearMainList();
    ClearMP3FileDataList(FState.Catalogue());
    TFileAnalysisContext context = FState.AnalysisContext();
    for (const QString& file : files) {
        operation.Step();
        FState.DisplayMP3FileData(AddMP3FileToMP3FileDataList(file, false, context), false);
    }
    FState.UpdateStatusBar();
}
