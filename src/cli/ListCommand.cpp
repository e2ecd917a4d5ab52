/*
 * Reads the command's paths into the list of a reading session, in which no tag bytes are kept. It
 * prints that list as CSV on stdout and the status on stderr. The exit status is 1 when the list
 * could not be printed or any path could not be read. A call with no paths is a usage error and
 * starts nothing.
 */
#include "cli/ListCommand.h"

#include "app/MainWindowState.h"
#include "cli/CliSession.h"
#include "cli/CommandPaths.h"
#include "cli/ListOutput.h"

#include <QCommandLineParser>

TListCommand::TListCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(
          session,
          {QStringLiteral("list"),
           {QStringLiteral("PATH...")},
           QStringLiteral("print the list of MP3 files as CSV; no file is changed"),
           QStringLiteral("Reads MP3 files, playlists (.m3u), shortcuts (.lnk) or a folder as the\n"
                          "desktop program reads its arguments (the first folder ends the paths),\n"
                          "prints the list as CSV on stdout and the status text on stderr.\n"
                          "A path that names nothing that can be read is named in an\n"
                          "\"Error:\" line, and the exit status is then 1.\n"),
           {QuietOption}},
          out, err) {}

ExitCode TListCommand::Run(const QCommandLineParser& parser) {
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return UsageError(QStringLiteral("list needs at least one PATH"));
    const bool quiet = ApplyQuiet(parser, FSession);
    TMainWindowState& state = FSession.ReadingState();
    const bool allRead = ReadCommandPaths(state, paths);
    // PrintMainList is called before allRead is tested. The rows that were read are therefore
    // printed even when some path could not be read.
    return PrintMainList(state, FOut, FErr, quiet) && allRead ? ExitCode::Success
                                                              : ExitCode::Failure;
}
