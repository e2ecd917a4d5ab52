/*
 * Runs the Export command: the toolbar click picks a file and a filter, Export sends the job to
 * the CSV or M3U writer and reports how many items were exported, and both writers end in
 * WriteFile. WriteFile sets FFailed after it has shown its own error, and Export then returns 0
 * without a second message. CSV lines are gathered in memory inside a long operation that steps
 * per row; the M3U writer can measure every track's length first and hands those lengths to the
 * playlist layout in list order.
 */
#include "app/ExportCommand.h"

#include "app/MainListCsv.h"
#include "app/MainWindowState.h"
#include "discovery/FilePaths.h"
#include "discovery/M3UPlaylistLayout.h"
#include "export/ExportFile.h"
#include "export/TrackSeconds.h"
#include "support/TextFile.h"

#include <QStandardPaths>
#include <algorithm>

namespace {

const QStringList ExportFilters = {QStringLiteral("CSV files (*.csv)"),
                                   QStringLiteral("M3U files (*.m3u)"),
                                   QStringLiteral("All files (*.*)")};

} // namespace

void TExportCommand::ExportToolButtonClick() {
    if (!FState.CanRun(TCommand::Export))
        return;
    // The folder the picker starts in falls back from the last picker folder to the music library
    // home, then to the Documents folder.
    QString start = FState.PickerFolder();
    if (start.isEmpty())
        start = FState.Options().MusicLibraryHomePath;
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const TSaveFileChoice choice = FState.Ui().PickSaveFile(
        {QStringLiteral("Export"), start, ExportFilters, FFilterIndex, QStringLiteral("csv"),
         FState.Options().PromptBeforeOverwritingFiles});
    if (choice.FileName.isEmpty())
        return;
    // The chosen filter is kept, so the next picker opens with it.
    FFilterIndex = choice.FilterIndex;
    // The filter decides, whatever the name's extension says.
    const TFormat format = choice.FilterIndex == 0   ? TFormat::Csv
                           : choice.FilterIndex == 1 ? TFormat::M3U
                                                     : TFormat::None;
    // "All files" gives TFormat::None: nothing is written and the warning "No item has been
    // exported." appears.
    Export(choice.FileName, format);
}

int TExportCommand::Export(const QString& fileName, TFormat format) {
    FFailed = false;
    // While CanRun refuses Export, this returns 0 and shows nothing.
    if (!FState.CanRun(TCommand::Export))
        return 0;
    const int count = format == TFormat::Csv   ? ExportToCSVFile(fileName)
                      : format == TFormat::M3U ? ExportToM3UFile(fileName)
                                               : 0;
    // The error was already shown by WriteFile.
    if (FFailed)
        return 0;
    if (count > 0)
        FState.Ui().ShowMessage(UiPort::MessageKind::Information,
                                QString::number(count) +
                                    QStringLiteral(" items have been exported."));
    else
        FState.Ui().ShowMessage(UiPort::MessageKind::Warning,
                                QStringLiteral("No item has been exported."));
    return count;
}

bool TExportCommand::WriteFile(const QString& fileName, const QByteArray& bytes, bool backup) {
    QString error;
    // The CSV export keeps a backup of the file it overwrites; the M3U export does not.
    if (ExportFile::Write(fileName, bytes,
                          backup ? ExportFile::TBackup::Keep : ExportFile::TBackup::None, error))
        return true;
    FFailed = true;
    FState.Ui().ShowMessage(UiPort::MessageKind::Error,
                            ExportFile::WriteErrorMessage(fileName, error));
    return false;
}

int TExportCommand::ExportToCSVFile(const QString& fileName) {
    FFailed = false;
    QByteArray bytes;
    int written = 0;
    {
        TLongOperation operation(FState, UiPort::Cursor::Background,
                                 QStringLiteral("Exporting ") + fileName,
                                 FState.MainList().Count());
        // Appending to memory cannot fail, so the line sink always returns true; the step callback
        // passes on the operation's own Step result.
        written = WriteMainListCsv(
            FState.MainList(),
            [&bytes](const QByteArray& line) {
                bytes += line;
                return true;
            },
            [&operation] { return operation.Step(); });
        // The progress bar is set to the full row count once all rows are written.
        FState.Ui().SetProgressPosition(FState.MainList().Count());
        // Written while the operation still holds the list, so rows cannot change meanwhile.
        if (!WriteFile(fileName, bytes, true))
            written = 0;
    }
    FState.UpdateStatusBar();
    return written;
}

int TExportCommand::ExportToM3UFile(const QString& fileName) {
    FFailed = false;
    UiPort& ui = FState.Ui();
    ui.SetCursor(UiPort::Cursor::Background);
    ui.SetStatusText(QStringLiteral("Exporting ") + fileName);
    const TMainList& list = FState.MainList();
    QVector<TM3UTrack> tracks;
    tracks.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        tracks.append({list.Cell(i, mcLocation), list.Cell(i, mcName), list.Cell(i, mcArtist),
                       list.Cell(i, mcTitle)});
    // The lengths are measured all together, so that several threads can share the files.
    QList<qint64> seconds;
    if (FState.Options().ExportPlaylistUsingExtendedM3UFormat) {
        QStringList paths;
        paths.reserve(tracks.size());
        for (const TM3UTrack& track : std::as_const(tracks))
            paths.append(JoinPath(track.Folder, track.FileName));
        seconds = MeasureTrackSeconds(paths);
    }
    // Negative lengths count as unknown; when the extended format is off, seconds stays empty and
    // unknown is 0.
    const auto unknown =
        std::count_if(seconds.cbegin(), seconds.cend(), [](qint64 s) { return s < 0; });
    // The callback ignores its track and hands out the next measured length, so lengths line up
    // with tracks only when M3UPlaylistLines asks once per track in list order; past the measured
    // ones it gives -1.
    qsizetype nextTrack = 0;
    const QStringList lines =
        M3UPlaylistLines(fileName, tracks, FState.Options(), [&](const TM3UTrack&) {
            return nextTrack < seconds.size() ? seconds[nextTrack++] : -1;
        });
    const int written =
        WriteFile(fileName, TextFile::EncodeLines(lines), false) ? int(tracks.size()) : 0;
    ui.SetStatusText(QString::number(written) + QStringLiteral(" item(s)"));
    ui.SetCursor(UiPort::Cursor::Normal);
    // The length warning only appears when the playlist was actually written.
    if (unknown > 0 && written > 0)
        ui.ShowMessage(UiPort::MessageKind::Warning,
                       QStringLiteral("The length of %1 file(s) could not be determined; their "
                                      "entries give -1 seconds.")
                           .arg(unknown));
    return written;
}
