/*
 * Implements the stats command. It reads the paths into the reading state's main list and computes
 * the statistics window's counts from that list. It then writes the totals CSV followed by one CSV
 * table per statistics page, all as one buffer. A path that could not be read does not stop the
 * output; it only turns the exit status into failure once everything is written.
 */
#include "cli/StatsCommand.h"

#include "app/MainWindowState.h"
#include "app/StatisticsWindowState.h"
#include "cli/CliSession.h"
#include "cli/CommandPaths.h"
#include "cli/ListOutput.h"

#include <QCommandLineParser>

TStatsCommand::TStatsCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(
          session,
          {QStringLiteral("stats"),
           {QStringLiteral("PATH...")},
           QStringLiteral("print the totals and the artists, years and genres tables as CSV"),
           QStringLiteral(
               "Reads the paths as list does and counts the rows by artist, year and genre\n"
               "as the window's Statistics does. Prints the totals, then the artists, years\n"
               "and genres tables, each as the statistics window's Export writes it (header\n"
               "line first, CR LF line ends). No file is changed.\n"),
           {QuietOption}},
          out, err) {}

ExitCode TStatsCommand::Run(const QCommandLineParser& parser) {
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return UsageError(QStringLiteral("stats needs at least one PATH"));
    ApplyQuiet(parser, FSession);
    TMainWindowState& state = FSession.ReadingState();
    const bool allRead = ReadCommandPaths(state, paths);
    // An error already reported (a shortcut that leads nowhere) ended the paths.
    if (state.StatusText().isEmpty())
        return ExitCode::Failure;
    // Built on the state after reading, so Compute counts exactly the rows the paths produced.
    TStatisticsWindowState statistics(state);
    statistics.Compute();
    QByteArray bytes = statistics.TotalsCsv();
    // Pages are visited by integer index from zero up to PageCount, so the tables appear in the
    // enum's order.
    for (int page = 0; page < TStatisticsWindowState::PageCount; ++page)
        bytes += statistics.TableCsv(TStatisticsWindowState::TPage(page));
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), FOut) ==
                             std::size_t(bytes.size()) &&
                         std::fflush(FOut) == 0;
    return written && allRead ? ExitCode::Success : ExitCode::Failure;
}
