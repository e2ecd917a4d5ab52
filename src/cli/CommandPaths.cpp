#include "cli/CommandPaths.h"

#include "app/MainWindowState.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace {

// The system's own words for why the path cannot be read: it is not there, or not ours to read.
QString Reason(const QString& path) {
    const int error = ::access(QFile::encodeName(path).constData(), R_OK) == 0 ? EACCES : errno;
    return qt_error_string(error);
}

} // namespace

bool ReadCommandPaths(TMainWindowState& state, const QStringList& paths) {
    const QStringList unreadable = state.HandleCommandLine(paths);
    for (const QString& path : unreadable)
        state.Ui().ShowMessage(UiPort::MessageKind::Error,
                               QStringLiteral("Cannot read \"%1\". %2").arg(path, Reason(path)));
    return unreadable.isEmpty();
}
