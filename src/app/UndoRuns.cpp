/*
 * Lists the journalled runs of the journal folder and undoes one of them for the window's history
 * and last-changes commands. Runs() gives the list, newest first, and Undoable, HistoryCells and
 * the question texts describe one entry. UndoRunClick asks first, then calls Undo inside a busy
 * operation that refuses to stop, and last has ReadListAgain reload the main list under the names
 * the undo gave back. Undo reads each journal again in full, takes the library claim and removes
 * stale temporary copies in the folders concerned. It then undoes inside a new TRunJournal, so the
 * undo is journalled as a run itself. FRefused carries a refused claim from Undo back to
 * UndoRunClick.
 */
#include "app/UndoRuns.h"

#include "app/MainWindowState.h"

#include "catalogue/FileAnalysis.h"
#include "fixing/LibraryLock.h"
#include "fixing/StaleTemporaryFiles.h"
#include "support/Error.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace {

// Local start time to the minute, the form both the history list and the questions show.
QString StartText(const TJournalRun& run) {
    return run.Started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The folders of every file the runs name, under the names before and after them, each once.
QStringList FoldersOfRuns(const QList<const TJournalRun*>& runs) {
    // Every name a journalled file carries adds its folder. removeDuplicates keeps the first
    // occurrence of each, so the order follows the runs and then their files.
    QStringList folders;
    for (const TJournalRun* run : runs)
        for (const TJournalledFile& file : run->Files)
            for (const QString& name : file.Names())
                folders.append(QFileInfo(name).path());
    folders.removeDuplicates();
    return folders;
}

} // namespace

TUndoRuns::TUndoRuns(TMainWindowState& state) : FState(state) {}

QList<TJournalRun> TUndoRuns::Runs() const {
    // With no journal folder set, the list is empty and ListJournalRuns is not called at all.
    const QString folder = FState.JournalFolder();
    return folder.isEmpty() ? QList<TJournalRun>() : ListJournalRuns(folder);
}

// The count is formatted with the English locale, so it gets group separators whatever the system
// locale is: 1204 files reads "1,204".
QString TUndoRuns::Question(const TJournalRun& run) {
    return QStringLiteral("Undo the %1 of %2 file(s) made on %3?")
        .arg(run.Operation, QLocale(QLocale::English).toString(run.Files.size()), StartText(run));
}

bool TUndoRuns::Interrupted(const QList<TJournalRun>& runs, qsizetype index) {
    // Only index 0, the newest run as Runs lists them, can be completed. It must be flagged
    // interrupted and must name the runs it undid. An interrupted run whose Undoes is empty is
    // treated as an ordinary run.
    return index == 0 && runs[index].Interrupted && !runs[index].Undoes.isEmpty();
}

QString TUndoRuns::UnknownFormatText(const TJournalRun& run) {
    return QStringLiteral("The run %1 was journalled by a newer version of the program (journal "
                          "version %2): this version cannot undo it.")
        .arg(run.Id)
        .arg(run.Format);
}

QList<const TJournalRun*> TUndoRuns::RunsPutBack(const QList<TJournalRun>& runs, qsizetype index) {
    if (!Interrupted(runs, index))
        return RunsToUndo(runs, index);
    // When completing, the order is the interrupted run's Undoes list, each id resolved to the
    // listed run with that id. An id no longer listed is dropped, and a repeated id yields its run
    // twice. The pointers point into runs and live only as long as it does.
    QList<const TJournalRun*> order;
    for (const QString& id : runs[index].Undoes)
        for (const TJournalRun& run : runs)
            if (run.Id == id)
                order.append(&run);
    return order;
}

QString TUndoRuns::Undoable(const QList<TJournalRun>& runs, qsizetype index) {
    // A journal of an unknown format is never tried, so its history row reads "No".
    if (!runs[index].KnownFormat())
        return QStringLiteral("No");
    const bool completing = Interrupted(runs, index);
    int restored = 0;
    int leftAlone = 0;
    // No journal is passed, as in Undo's dry run, so the outcomes are only tallied.
    for (const TUndoneFile& file :
         UndoJournalRuns(RunsPutBack(runs, index), nullptr, completing ? &runs[index] : nullptr)) {
        // Of an undo completed, every file counts; otherwise those of the run itself.
        if (!completing && file.RunId != runs[index].Id)
            continue;
        ++(file.LeftAlone() ? leftAlone : restored);
    }
    // Each counted file lands in one tally: 10 files with 2 left alone give 8 restored, so the
    // answer is "Partly". With 0 restored the answer is "No", however many were left alone.
    if (restored == 0)
        return QStringLiteral("No");
    return leftAlone == 0 ? QStringLiteral("Yes") : QStringLiteral("Partly");
}

QList<TUndoneFile> TUndoRuns::Undo(const QList<TJournalRun>& runs, qsizetype index, bool dryRun) {
    const TJournalRun& chosen = runs[index];
    // The format check comes before any journal is read again, so this throw happens before
    // anything is touched.
    if (!chosen.KnownFormat())
        throw TError(UnknownFormatText(chosen));
    const bool completing = Interrupted(runs, index);
    const QList<const TJournalRun*> order = RunsPutBack(runs, index);
    // The runs as listed hold no tag bytes: those undone are read again, whole.
    QList<TJournalRun> whole;
    whole.reserve(order.size());
    for (const TJournalRun* run : order) {
        // A journal that has vanished, or whose format is unknown when read again, stops the whole
        // undo before any file is changed.
        auto read = ReadJournalRun(run->FileName, true);
        if (!read || !read->KnownFormat())
            throw TError(
                QStringLiteral("The journal \"%1\" can no longer be read.").arg(run->FileName));
        // Pointers into whole are taken only after the loop ends, so the appends here cannot leave
        // any pointer dangling.
        whole.append(std::move(*read));
    }
    // undone keeps the order computed above, and ids lists the same runs for the journal of this
    // undo.
    QList<const TJournalRun*> undone;
    QStringList ids;
    for (const TJournalRun& run : whole) {
        undone.append(&run);
        ids.append(run.Id);
    }
    // The listed chosen run is passed as the interrupted run, not its copy read again.
    const TJournalRun* interrupted = completing ? &chosen : nullptr;
    // Reset on each call, so a refusal from an earlier Undo is not reported again. A dry run never
    // sets it.
    FRefused = false;
    if (dryRun)
        return UndoJournalRuns(undone, nullptr, interrupted);
    const QStringList folders = FoldersOfRuns(undone);
    // The claim is taken on CommonFolder of every folder the undone files were named in, and it is
    // held until this method returns.
    const TLibraryClaim claim(FState.LibraryClaims(), CommonFolder(folders), FState.Ui());
    if (claim.Refused()) {
        FRefused = true;
        return {};
    }
    // The copies that a killed write left in those folders go before the undo writes there, as
    // before any run that writes (a copy still being written stays).
    TStaleTemporaryFiles temporaryFiles;
    // Copies left by killed writes are removed before the undo writes into these folders.
    for (const QString& folder : folders)
        temporaryFiles.CleanFolder(folder);
    QList<TUndoneFile> files;
    {
        // The journal is scoped to this block, so it is destroyed as soon as UndoJournalRuns
        // returns, before the log and warning. Completing keeps the chosen run's operation name;
        // otherwise the name gets the prefix "Undo ".
        TRunJournal journal(
            FState.JournalFolder(),
            completing ? chosen.Operation : QStringLiteral("Undo ") + chosen.Operation, ids);
        files = UndoJournalRuns(undone, &journal, interrupted);
    }
    int leftAlone = 0;
    // Only files left alone are logged, each with its path, its earlier name and the outcome text.
    // They are counted for the single warning that points to the log file.
    for (const TUndoneFile& file : files) {
        if (!file.LeftAlone())
            continue;
        ++leftAlone;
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
    // The answer holds every outcome, the files left alone included.
    return files;
}

void TUndoRuns::UndoLastChangesClick() {
    if (!FState.CanRun(TCommand::UndoLastChanges))
        return;
    // Runs() lists newest first, so index 0 is the last change. UndoRunClick repeats the
    // permission check, against the UndoHistory command.
    const QList<TJournalRun> runs = Runs();
    if (runs.isEmpty()) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Information,
                                QStringLiteral("There are no changes to undo."));
        return;
    }
    UndoRunClick(runs, 0);
}

QString TUndoRuns::OperationText(const TJournalRun& run) {
    if (!run.KnownFormat())
        return QStringLiteral("Unknown journal version %1").arg(run.Format);
    return run.Interrupted ? run.Operation + QStringLiteral(" (interrupted)") : run.Operation;
}

// Undoable runs a dry undo, so building each row costs one dry run.
QStringList TUndoRuns::HistoryCells(const QList<TJournalRun>& runs, qsizetype index) {
    const TJournalRun& run = runs[index];
    return {StartText(run), OperationText(run),
            QLocale(QLocale::English).toString(run.Files.size()), Undoable(runs, index)};
}

bool TUndoRuns::UndoRunClick(const QList<TJournalRun>& runs, qsizetype index) {
    // An index outside the list is refused silently, like a command that cannot run now.
    if (!FState.CanRun(TCommand::UndoHistory) || index < 0 || index >= runs.size())
        return false;
    if (!runs[index].KnownFormat()) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Error, UnknownFormatText(runs[index]));
        return false;
    }
    QString question;
    // Completing an interrupted undo asks its own question and mentions no newer runs.
    if (Interrupted(runs, index)) {
        question = QStringLiteral("The %1 made on %2 was interrupted. Complete it?")
                       .arg(runs[index].Operation, StartText(runs[index]));
    } else {
        question = Question(runs[index]);
        // RunsPutBack includes the run itself, so one less is the number of newer runs: a list of
        // 3 gives "The 2 newer run(s)".
        const qsizetype newer = RunsPutBack(runs, index).size() - 1;
        if (newer > 0)
            question += QStringLiteral("\rThe %1 newer run(s) that changed the same files are "
                                       "undone first.")
                            .arg(newer);
    }
    if (!FState.Ui().AskYesNo(question))
        return false;
    QList<TUndoneFile> undone;
    try {
        // Neither the undo nor the list read again after it may end half-way.
        TLongOperation operation(FState, UiPort::Cursor::Busy, QStringLiteral("Undoing changes"),
                                 0);
        operation.RefuseStop();
        // Undo throws TError for an unknown format or a journal that can no longer be read. The
        // message is shown and nothing is reloaded.
        undone = Undo(runs, index, false);
    } catch (const TError& e) {
        FState.Ui().ShowMessage(UiPort::MessageKind::Error, e.Message());
        return false;
    }
    // A refused claim is not an error: the status bar is brought up to date, and the list is not
    // reloaded.
    if (FRefused) {
        FState.UpdateStatusBar();
        return false;
    }
    ReadListAgain(undone);
    return true;
}

void TUndoRuns::ReadListAgain(const QList<TUndoneFile>& undone) {
    // Rows without Data are skipped.
    QStringList files;
    const TMainList& list = FState.MainList();
    for (int row = 0; row < list.Count(); ++row)
        if (const TMP3FileData* data = list.Row(row).Data)
            files.append(data->FileName);
    // With nothing listed there is nothing to reload, and the catalogue is left as it is.
    if (files.isEmpty())
        return;
    // Each listed file followed through the renames the undo made, in the order it made them.
    QHash<QString, qsizetype> at;
    // at maps each listed path to its row; when a path is listed twice, the later row wins.
    for (qsizetype i = 0; i < files.size(); ++i)
        at.insert(files[i], i);
    // Outcomes come in undo order, so a row is followed through each rename. A row at "c.mp3" with
    // outcomes c→b, then b→a, ends at "a.mp3".
    for (const TUndoneFile& file : undone) {
        const auto found = at.constFind(file.Path);
        if (file.LeftAlone() || found == at.constEnd())
            continue;
        const qsizetype i = *found;
        // The old name is erased first, so a later outcome for that path no longer matches this
        // row.
        at.erase(found);
        files[i] = file.Original;
        at.insert(file.Original, i);
    }
    TLongOperation operation(FState, UiPort::Cursor::Busy, QStringLiteral("Processing files"),
                             int(files.size()));
    operation.RefuseStop();
    // The list and the catalogue are cleared before the files are read again without find, so each
    // file gets a fresh record appended.
    FState.ClearMainList();
    ClearMP3FileDataList(FState.Catalogue());
    TFileAnalysisContext context = FState.AnalysisContext();
    for (const QString& file : files) {
        operation.Step();
        FState.DisplayMP3FileData(AddMP3FileToMP3FileDataList(file, false, context), false);
    }
    // The status bar is updated only after every file has been read again.
    FState.UpdateStatusBar();
}
