/*
 * Runs the state's Fix action over the list read from the command's paths. The command only checks
 * that at least one path was given. It then passes the paths to RunOver from the writing-command
 * base, with a callback that presses Fix once on the loaded state. Reading the paths and choosing
 * the exit status are left to that base.
 */
#include "cli/FixCommand.h"

#include "app/MainWindowState.h"
#include "cli/CliSession.h"

#include <QCommandLineParser>

TFixCommand::TFixCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TWritingCommand(
          session,
          {QStringLiteral("fix"),
           {QStringLiteral("PATH...")},
           QStringLiteral("fix every file (tags written, files renamed) and print the list"),
           QStringLiteral(
               "Reads the paths as list does and fixes every row as the window's Fix does:\n"
               "clean tags written, the cover embedded when the options say so, the file\n"
               "renamed to its computed name (never over an existing file). Prints the\n"
               "list as CSV. A file that cannot be fixed is skipped and named in the\n"
               "activity log; the exit status is then 1. With --dry-run nothing is written\n"
               "and the plan is printed: one line per renamed file, changed tag field or\n"
               "file the fix would have to skip.\n"),
           {}},
          out, err) {}

ExitCode TFixCommand::Run(const QCommandLineParser& parser) {
    const QStringList paths = parser.positionalArguments();
    // Checked before RunOver is called, so a fix with no paths starts nothing.
    if (paths.isEmpty())
        return UsageError(QStringLiteral("fix needs at least one PATH"));
    return RunOver(parser, paths, [](TMainWindowState& state) { state.FixToolButtonClick(); });
}
