/*
 * Provides the shared run of the commands that write music files. Without --dry-run, RunWork
 * claims the library of the given paths, lets the work change files through the read-write state,
 * and prints the main list. With --dry-run, it attaches a TFilePlan to the read-only state, runs
 * the same work and prints the plan instead. RunOver turns a plain change into such work by
 * reading the paths first. LibraryOfPaths chooses the folder that is claimed.
 */
#include "cli/WritingCommand.h"

#include "app/MainWindowState.h"
#include "cli/CliSession.h"
#include "cli/CommandPaths.h"
#include "cli/ListOutput.h"
#include "cli/PlanOutput.h"
#include "fixing/FilePlan.h"
#include "fixing/LibraryLock.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

const QCommandLineOption DryRunOption(
    QStringLiteral("dry-run"),
    QStringLiteral("change nothing: print the plan of every change instead (exit status 3 when "
                   "it holds one)"));
const QCommandLineOption FormatOption(QStringLiteral("format"),
                                      QStringLiteral("the plan as csv (the default) or json lines"),
                                      QStringLiteral("FORMAT"));

TCommandSyntax WithPlanOptions(TCommandSyntax syntax) {
    syntax.Options.append(DryRunOption);
    syntax.Options.append(FormatOption);
    syntax.Options.append(QuietOption);
    return syntax;
}

// The folder that holds every path given: a folder stands for itself, a file (a song, a playlist)
// for the folder it lies in.
QString LibraryOfPaths(const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        folders.append(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    }
    return CommonFolder(folders);
}

} // namespace

TWritingCommand::TWritingCommand(TCliSession& session, TCommandSyntax syntax, std::FILE* out,
                                 std::FILE* err)
    : TCliCommand(session, WithPlanOptions(std::move(syntax)), out, err) {}

// For completion: only --format has a fixed set of values.
QStringList TWritingCommand::OptionValueWords(const QString& option) const {
    return option == FormatOption.names().first() ? QStringList{"csv", "json"} : QStringList();
}

ExitCode TWritingCommand::RunOver(const QCommandLineParser& parser, const QStringList& paths,
                                  const std::function<void(TMainWindowState&)>& change) {
    return RunWork(parser, paths, [&paths, &change](TMainWindowState& state) {
        const bool allRead = ReadCommandPaths(state, paths);
        change(state);
        // The change runs even when a path could not be read, on whatever was read; the unread
        // path only turns the outcome into Failed.
        return allRead ? TWork::Done : TWork::Failed;
    });
}

ExitCode TWritingCommand::RunWork(const QCommandLineParser& parser, const QStringList& paths,
                                  const std::function<TWork(TMainWindowState&)>& work) {
    const bool dryRun = parser.isSet(DryRunOption);
    TPlanFormat format = TPlanFormat::Csv;
    if (parser.isSet(FormatOption)) {
        const QString name = parser.value(FormatOption);
        // Checked before the value, so --format without --dry-run is a usage error even with a
        // valid format.
        if (!dryRun)
            return UsageError(QStringLiteral("--format goes with --dry-run"));
        if (name == u"json")
            format = TPlanFormat::Json;
        else if (name != u"csv")
            return UsageError(QStringLiteral("unknown format '%1': csv or json").arg(name));
    }
    const bool quiet = ApplyQuiet(parser, FSession);
    if (!dryRun) {
        TMainWindowState& state = FSession.State();
        // The claim lives until the end of this block, so the library stays claimed through both
        // the work and the printing. A refused claim ends the run before anything is read.
        const TLibraryClaim claim(state.LibraryClaims(), LibraryOfPaths(paths), state.Ui());
        if (claim.Refused())
            return ExitCode::Failure;
        const TWork done = work(state);
        if (done == TWork::Stopped)
            return ExitCode::Failure;
        const bool printed = PrintMainList(state, FOut, FErr, quiet);
        return printed && done == TWork::Done && state.FailedFileCount() == 0 ? ExitCode::Success
                                                                              : ExitCode::Failure;
    }
    TFilePlan plan;
    TMainWindowState& state = FSession.State(TCliSession::Mode::ReadOnly);
    // The plan is detached right after the work and before printing, so the state never keeps a
    // pointer to this local plan.
    state.SetPlan(&plan);
    const TWork done = work(state);
    state.SetPlan(nullptr);
    if (done == TWork::Stopped)
        return ExitCode::Failure;
    if (!PrintPlan(plan, format, FOut)) {
        std::fputs("quenlor-cli: the plan could not be written\n", FErr);
        return ExitCode::Failure;
    }
    // A plan that holds a change returns ChangesPending even when a file failed, so status 3
    // outranks 1.
    if (plan.HasChanges())
        return ExitCode::ChangesPending;
    // An empty status: an error already reported ended the paths.
    return done == TWork::Done && state.FailedFileCount() == 0 && !state.StatusText().isEmpty()
               ? ExitCode::Success
               : ExitCode::Failure;
}
