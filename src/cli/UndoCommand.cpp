/*
 * Implements the undo command. It lists the journaled runs through TUndoRuns and picks either the
 * first listed run or the one whose Id equals RUN. It undoes that run, or only plans the undo with
 * --dry-run, and prints one CSV line per file: the outcome, the file's current path and its
 * original name. A TError thrown while undoing is reported on stderr and ends the command with
 * failure.
 */
#include "cli/UndoCommand.h"

#include "app/UndoRuns.h"
#include "cli/CliSession.h"
#include "support/Error.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption DryRunOption(
    QStringLiteral("dry-run"),
    QStringLiteral("change nothing: print what the undo would do (exit status 3 when it would "
                   "restore a file)"));

} // namespace

TUndoCommand::TUndoCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(
          session,
          {QStringLiteral("undo"),
           {QStringLiteral("[RUN]")},
           QStringLiteral("undo the newest run that changed music files, or the run named"),
           QStringLiteral(
               "Every run that writes music files (fix, edit, tag and the window's\n"
               "commands) keeps a journal of what each file was. undo puts back every file\n"
               "of the newest run, or of RUN (as history names it), in reverse order: tags,\n"
               "name and modification time, byte for byte. The newer runs that changed the\n"
               "same files are undone first, newest first. A file changed since the run,\n"
               "gone, or whose old name is taken is left alone and named in the activity\n"
               "log; the exit status is then 1. Prints one line per file: the outcome, where\n"
               "the run left the file, and its old name. An undo is a run of its own and\n"
               "can be undone in turn. When the newest run is an undo that was interrupted\n"
               "(killed or crashed), undo without RUN completes that undo instead. A journal\n"
               "written by a newer version of the program is refused.\n"),
           {DryRunOption}},
          out, err) {}

ExitCode TUndoCommand::Run(const QCommandLineParser& parser) {
    const QStringList args = parser.positionalArguments();
    if (args.size() > 1)
        return UsageError(QStringLiteral("undo takes at most one RUN"));
    const bool dryRun = parser.isSet(DryRunOption);
    TUndoRuns undo(
        FSession.State(dryRun ? TCliSession::Mode::ReadOnly : TCliSession::Mode::ReadWrite));
    const QList<TJournalRun> runs = undo.Runs();
    // Without RUN, index 0 is taken; with RUN, the loop below searches by Id and stops at the
    // first match. An empty run list leaves -1 in both cases, which the check after it reports.
    qsizetype chosen = args.isEmpty() && !runs.isEmpty() ? 0 : -1;
    for (qsizetype i = 0; chosen < 0 && !args.isEmpty() && i < runs.size(); ++i)
        if (runs[i].Id == args.first())
            chosen = i;
    if (chosen < 0) {
        std::fputs(
            args.isEmpty()
                ? "quenlor-cli: no run to undo\n"
                : qPrintable(
                      QStringLiteral("quenlor-cli: no run '%1' is kept\n").arg(args.first())),
            FErr);
        return ExitCode::Failure;
    }
    QList<TUndoneFile> undone;
    try {
        // Undo gets the whole list together with the chosen index rather than the chosen run
        // alone.
        undone = undo.Undo(runs, chosen, dryRun);
    } catch (const TError& e) {
        std::fputs(qPrintable(QStringLiteral("quenlor-cli: %1\n").arg(e.Message())), FErr);
        return ExitCode::Failure;
    }
    bool leftAlone = false;
    bool restores = false;
    // Each file is classified as it is printed. One left alone makes the final status failure, and
    // one restored marks a dry run as having changes. A line that cannot be printed ends the
    // command at once.
    for (const TUndoneFile& file : undone) {
        leftAlone = leftAlone || file.LeftAlone();
        restores = restores || !file.LeftAlone();
        if (!PrintCsvLine({UndoOutcomeText(file), file.Path, file.Original}))
            return ExitCode::Failure;
    }
    // ChangesPending comes first. A dry run that would restore at least one file returns it even
    // when other files would be left alone or the undo was refused.
    if (dryRun && restores)
        return ExitCode::ChangesPending;
    return leftAlone || undo.Refused() ? ExitCode::Failure : ExitCode::Success;
}
