/*
 * Runs the command-line check-update command. It loads the options in read-only mode, runs an
 * update check, and prints the newer version and its release notes to the command's output stream.
 * With --download it then fetches the installer and prints its path. A failed description fetch, a
 * missing download URL or a failed download each give a failure exit code. Finding no newer
 * version is a success.
 */
#include "cli/CheckUpdateCommand.h"

#include "app/AppUpdateCheck.h"
#include "app/Version.h"
#include "cli/CliSession.h"
#include "support/TextFile.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption DownloadOption(
    QStringLiteral("download"),
    QStringLiteral("fetch and verify the installer of a newer version; it is not started"));

void Print(std::FILE* out, const QString& text) {
    // Text goes out in the local 8-bit encoding and is flushed at once, so it keeps its place
    // among messages written elsewhere.
    std::fputs(text.toLocal8Bit().constData(), out);
    std::fflush(out);
}

} // namespace

TCheckUpdateCommand::TCheckUpdateCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(
          session,
          {QStringLiteral("check-update"),
           {QString()},
           QStringLiteral("ask the maker's web site whether a newer version exists"),
           QStringLiteral(
               "Reads the update description file TessalyUpdates.txt (over verified HTTPS,\n"
               "through the proxy of the options) and compares its version with this one as\n"
               "numbers. A newer version prints \"Version: V\" and the release notes;\n"
               "otherwise \"There are no new versions available.\" is the message.\n"
               "With --download the installer is fetched into the download folder and kept\n"
               "only when it matches the advertised digest; its path is printed. A description\n"
               "that gives no digest gets no download.\n"),
           {DownloadOption}},
          out, err) {}

ExitCode TCheckUpdateCommand::Run(const QCommandLineParser& parser) {
    // Any positional argument is a usage error.
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("check-update takes no arguments"));
    const TOptionSet& options = FSession.State(TCliSession::Mode::ReadOnly).Options();
    TAppUpdateCheck check(FSession.Ui());
    check.ApplyOptions(options);
    check.Version = VersionText();
    // A page the check would open is printed as a line instead.
    check.OpenWebPage = [this](const QString& page) { Print(FOut, page + u'\n'); };
    // A false result means either a failed description or no newer version, and DescriptionFailed
    // tells the two apart. A failure with empty text shows no message but still fails.
    if (!check.Execute(true)) {
        if (check.DescriptionFailed()) {
            if (!check.DescriptionFailure().isEmpty())
                FSession.Ui().ShowMessage(UiPort::MessageKind::Error, check.DescriptionFailure());
            return ExitCode::Failure;
        }
        check.ReportNoNewVersion();
        return ExitCode::Success;
    }
    Print(FOut, QStringLiteral("Version: ") + check.Description().Version + u'\n');
    // The notes' own line ends (often CR LF) become the terminal's.
    for (const QString& line : TextFile::SplitLines(check.ReleaseNotes()))
        Print(FOut, line + u'\n');
    if (!parser.isSet(DownloadOption))
        return ExitCode::Success;
    // The version and notes have already been printed when this failure is reported.
    if (check.Description().DownloadFileURL.isEmpty()) {
        FSession.Ui().ShowMessage(UiPort::MessageKind::Error,
                                  QStringLiteral("No download is advertised."));
        return ExitCode::Failure;
    }
    const QString path = check.Download(TAppUpdateCheck::DownloadFolder());
    // An empty path means the download or its check failed. The check reports that itself, and
    // nothing more is printed here.
    if (path.isEmpty())
        return ExitCode::Failure;
    Print(FOut, QStringLiteral("Downloaded: ") + path + u'\n');
    return ExitCode::Success;
}
