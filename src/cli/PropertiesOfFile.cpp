/*
 * Opens the properties dialog state for the single MP3 file a path names. The path is read into
 * the main list, which must then hold exactly one row. That row alone is selected and the dialog
 * is opened on it.
 */
#include "cli/PropertiesOfFile.h"

#include "app/MainWindowState.h"
#include "app/PropertiesDialogState.h"
#include "cli/CommandPaths.h"

TPropertiesDialogState* OpenPropertiesOf(TMainWindowState& state, const QString& path,
                                         std::FILE* err) {
    if (!ReadCommandPaths(state, {path}))
        return nullptr;
    TMainList& list = state.MainList();
    if (list.Count() != 1) {
        std::fprintf(err, "quenlor-cli: %s names %s\n", path.toUtf8().constData(),
                     list.Count() == 0 ? "no MP3 file that can be read" : "more than one file");
        return nullptr;
    }
    list.ClearSelection();
    list.SetSelected(0, true);
    TPropertiesDialogState& dialog = state.PropertiesDialog();
    // An unreadable tag has been reported by Open.
    return dialog.Open() ? &dialog : nullptr;
}
