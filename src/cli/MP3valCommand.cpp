/*
 * Declares the mp3val command on the tool-command base, with one option of its own. The
 * constructor gives the base a callback that presses the MP3val tool button. Run reads
 * --keep-backups and passes a setup callback that sets backup deletion to the opposite of that
 * flag.
 */
#include "cli/MP3valCommand.h"

#include "app/ToolCommands.h"

#include <QCommandLineParser>

namespace {

// Listed in the command's syntax options, which is also where the man page takes each command's
// options from.
const QCommandLineOption
    KeepBackupsOption(QStringLiteral("keep-backups"),
                      QStringLiteral("keep the backup MP3val makes of every file it repairs"));

} // namespace

TMP3valCommand::TMP3valCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TToolCliCommand(
          session,
          {QStringLiteral("mp3val"),
           {QStringLiteral("PATH...")},
           QStringLiteral("check the files' MPEG frames with MP3val; repair them with --yes"),
           QStringLiteral(
               "Reads the paths as list does and runs MP3val over every file, as the\n"
               "window's MP3val does; its report goes to stdout. With --yes the files it\n"
               "warns about are repaired (their backups deleted unless --keep-backups),\n"
               "the rows refreshed, and the rows fixed again. Exit status 1 when MP3val\n"
               "cannot be started or fails.\n"),
           {KeepBackupsOption}},
          [](TToolCommands& tools) { tools.MP3valToolButtonClick(); }, out, err) {}

ExitCode TMP3valCommand::Run(const QCommandLineParser& parser) {
    const bool keep = parser.isSet(KeepBackupsOption);
    // keep is captured by value, so the callback does not refer to Run's local variable. Without
    // the option, keep is false and backup files are set to be deleted.
    return RunTool(parser, [keep](TToolCommands& tools) { tools.SetDeleteBackupFiles(!keep); });
}
