/*
 * Declares the mp3gain command on top of the tool-command base. The constructor gives the base a
 * callback that presses the MP3Gain tool button. Run passes an empty setup callback, so reading
 * the paths, running the tool and choosing the exit status are all left to RunTool.
 */
#include "cli/MP3GainCommand.h"

#include "app/ToolCommands.h"

TMP3GainCommand::TMP3GainCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TToolCliCommand(
          session,
          {QStringLiteral("mp3gain"),
           {QStringLiteral("PATH...")},
           QStringLiteral("analyse the files' loudness with MP3Gain; level them with --yes"),
           QStringLiteral(
               "Reads the paths as list does and runs MP3Gain's analysis over every file,\n"
               "as the window's MP3Gain does; its report goes to stdout. With --yes, when\n"
               "the album gain calls for more than one decibel, the gain is applied (the\n"
               "track gain for one file, the album gain for several) and the rows are\n"
               "refreshed. Exit status 1 when MP3Gain cannot be started or fails.\n"),
           {}},
          [](TToolCommands& tools) { tools.MP3GainToolButtonClick(); }, out, err) {}

ExitCode TMP3GainCommand::Run(const QCommandLineParser& parser) {
    // An empty setup callback: no tool setting is changed here before the button is pressed.
    return RunTool(parser, {});
}
