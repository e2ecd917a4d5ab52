/*
 * Implements update-data, which takes no arguments and runs a TDataFileUpdate. The update is built
 * from the session's UI and the state's options, update list file, reference data and log. This
 * file adds only a progress callback that turns the transfer view into one progress line. The exit
 * status depends on Run alone.
 */
#include "cli/UpdateDataCommand.h"

#include "app/DataFileUpdate.h"
#include "cli/CliSession.h"

#include <QCommandLineParser>

TUpdateDataCommand::TUpdateDataCommand(TCliSession& session, std::FILE* out, std::FILE* err)
    : TCliCommand(
          session,
          {QStringLiteral("update-data"),
           {QString()},
           QStringLiteral("refresh the data files from the sources of the update list"),
           QStringLiteral(
               "Fetches every entry of the update list (Quenlor.def) that is checked on the\n"
               "Update Data Files page of the options, over HTTP(S) with the proxy of the\n"
               "options or from a file source, and replaces its data file when the content\n"
               "differs; the old file is kept with \"~\" after the dot (MP3Genres.~def).\n"
               "Certificates are verified. A file replaces the old one only when it is a data\n"
               "file of its kind (text, not a web page, a plausible list). An entry that could\n"
               "not be updated is named with its reason on stderr and in the activity log.\n"
               "Exits with 1 when an entry could not be updated or none is checked.\n"),
           {}},
          out, err) {}

ExitCode TUpdateDataCommand::Run(const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("update-data takes no arguments"));
    TMainWindowState& state = FSession.State();
    TDataFileUpdate update(FSession.Ui(), state.Options(), state.UpdateListFile(),
                           state.ReferenceData(), state.Log());
    CliUiPort& ui = FSession.CliUi();
    // The lambda captures update and ui by reference, so it is valid only during this call. It
    // shows a line only while the view's CancelEnabled is set, joining the fields as "Status:
    // File, Transfer, Speed".
    update.OnViewChanged = [&update, &ui] {
        const TTransferView& view = update.View();
        if (view.CancelEnabled)
            ui.ShowProgressText(view.Status + QStringLiteral(": ") + view.File +
                                QStringLiteral(", ") + view.Transfer + QStringLiteral(", ") +
                                view.Speed);
    };
    return update.Run() ? ExitCode::Success : ExitCode::Failure;
}
