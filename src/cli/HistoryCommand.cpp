/*
 * Prints the kept undo runs as CSV, one line each, and changes no file. The session is started in
 * read-only mode, so this command writes none of the program's own files. TUndoRuns reads the runs
 * through the session's state. Each line has the run's id, its start in local ISO time, the
 * operation text, the number of files and the undo verdict.
 */
#include "cli/HistoryCommand.h"

#include "app/UndoRuns.h"
#include "cli/CliSession.h"

#include <QCommandLineParser>

THistoryCommand::THistoryCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(session,
                  {QStringLiteral("history"),
                   {QString()},
                   QStringLiteral("print the kept runs that changed music files, newest first"),
                   QStringLiteral(
                       "Prints one CSV line per kept run, newest first: the run (as undo takes\n"
                       "it), its start, the operation, the number of files it changed, and\n"
                       "whether undo would put them back now (Yes, Partly or No; the newer runs\n"
                       "on the same files undone first). A run that was killed or crashed shows\n"
                       "\"(interrupted)\" after its operation, a journal of a newer version as\n"
                       "\"Unknown journal version N\". No file is changed.\n"),
                   {}},
                  out, err) {}

ExitCode THistoryCommand::Run(const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("history takes no arguments"));
    // ReadOnly only takes effect because this is the session's first start. Here it is the
    // command's only use of the session.
    TUndoRuns undo(FSession.State(TCliSession::Mode::ReadOnly));
    const QList<TJournalRun> runs = undo.Runs();
    // Undoable gets the whole list and the index rather than one run, so its answer can depend on
    // the other runs. The first line that cannot be printed stops the loop and exits with 1.
    for (qsizetype i = 0; i < runs.size(); ++i)
        if (!PrintCsvLine({runs[i].Id, runs[i].Started.toLocalTime().toString(Qt::ISODate),
                           TUndoRuns::OperationText(runs[i]), QString::number(runs[i].Files.size()),
                           TUndoRuns::Undoable(runs, i)}))
            return ExitCode::Failure;
    return ExitCode::Success;
}
