/*
 * Adapts a tool command of the main window state to the command line. The syntax gains --dry-run
 * and --quiet. RunTool reads the paths, lets an optional configure step and then the stored run
 * act on the state's tools, and prints the tool's report when no fix was offered. It then maps the
 * outcome to an exit status.
 */
#include "cli/ToolCliCommand.h"

#include "app/MainWindowState.h"
#include "app/ToolCommands.h"
#include "cli/CliSession.h"
#include "cli/CommandPaths.h"
#include "cli/ListOutput.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption AnalysisOnlyOption(
    QStringLiteral("dry-run"),
    QStringLiteral("run the check alone and change nothing (exit status 3 when it found "
                   "something to fix)"));

TCommandSyntax WithToolOptions(TCommandSyntax syntax) {
    syntax.Options.append(AnalysisOnlyOption);
    syntax.Options.append(QuietOption);
    return syntax;
}

} // namespace

TToolCliCommand::TToolCliCommand(TCliSession& session, TCommandSyntax syntax, TRun run,
                                 std::FILE* out, std::FILE* err)
    : TCliCommand(session, WithToolOptions(std::move(syntax)), out, err), FRun(std::move(run)) {}

ExitCode TToolCliCommand::RunTool(const QCommandLineParser& parser, const TRun& configure) {
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return UsageError(QStringLiteral("%1 needs at least one PATH").arg(Name()));
    const bool dryRun = parser.isSet(AnalysisOnlyOption);
    ApplyQuiet(parser, FSession);
    // A dry run answers every question with No, so nothing but the check runs.
    if (dryRun)
        FSession.CliUi().SetAnswer(CliUiPort::Answer::No);
    TMainWindowState& state =
        FSession.State(dryRun ? TCliSession::Mode::ReadOnly : TCliSession::Mode::ReadWrite);
    const bool allRead = ReadCommandPaths(state, paths);
    // An empty list ends the run before any tool runs, whether the paths held no MP3 file or none
    // could be read.
    if (state.MainList().Count() == 0) {
        std::fputs("quenlor-cli: no MP3 file in the paths\n", FErr);
        return ExitCode::Failure;
    }
    TToolCommands& tools = state.Tools();
    if (configure)
        configure(tools);
    FRun(tools);
    // The window shows a report only when there is something to fix; here it is always shown.
    if (!tools.FixOffered()) {
        for (const QString& line : tools.Report())
            std::fprintf(FOut, "%s\n", line.toLocal8Bit().constData());
        std::fflush(FOut);
    }
    if (tools.Failed() || state.FailedFileCount() > 0 || !allRead)
        return ExitCode::Failure;
    // Example: a dry run whose check offers a fix returns ChangesPending, while the same run
    // without --dry-run returns Success. A tool failure, a failed file or an unreadable path
    // outranks both and gives Failure.
    return dryRun && tools.FixOffered() ? ExitCode::ChangesPending : ExitCode::Success;
}
