/*
 * Runs the mutagen_view script under the system Python and turns the JSON it prints into a
 * MutagenView. The view holds the version string and, for each frame name, that frame's text,
 * values, description and exact rendering.
 */
#include "testsupport/MutagenView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <stdexcept>

namespace {

// Not the python3 on PATH: a Python of its own (pyenv, a venv) lacks the system's packages.
const QString SystemPython = QStringLiteral("/usr/bin/python3");

} // namespace

bool MutagenAvailable() {
    QProcess python;
    python.start(SystemPython, {QStringLiteral("-c"), QStringLiteral("import mutagen")});
    // This is also false when Python cannot be started, because the wait then fails, or when the
    // import fails and the exit code is nonzero.
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}

MutagenView ReadWithMutagen(const QString& fileName) {
    QProcess python;
    python.start(SystemPython, {QStringLiteral(VARNHOLM_MUTAGEN_VIEW), fileName});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        throw std::runtime_error("mutagen cannot read " + fileName.toStdString() + ": " +
                                 python.readAllStandardError().toStdString());
    // Output that is not a JSON object parses to an empty object, so the view comes back empty
    // instead of throwing.
    const QJsonObject tags = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    MutagenView view;
    view.Version = tags[QStringLiteral("version")].toString();
    const QJsonObject frames = tags[QStringLiteral("frames")].toObject();
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        const QJsonObject f = it.value().toObject();
        // operator[] adds the entry, and any missing key reads as an empty string or an empty
        // list.
        MutagenView::Frame& frame = view.Frames[it.key()];
        frame.Text = f[QStringLiteral("text")].toString();
        for (const QJsonValue& value : f[QStringLiteral("values")].toArray())
            frame.Values.append(value.toString());
        frame.Description = f[QStringLiteral("description")].toString();
        frame.Exact = f[QStringLiteral("exact")].toString();
    }
    return view;
}
