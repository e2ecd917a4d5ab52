/*
 * Deletes the oldest journals of a folder until both their count and their total size are within
 * the limits.
 */
#include "fixing/JournalRetention.h"

#include "fixing/JournalReader.h"

#include <QFile>

void PruneJournals(const QString& folder, const QString& kept, int maxRuns, qint64 maxBytes) {
    const QList<TJournalFile> files = JournalFiles(folder);
    qsizetype count = files.size();
    qint64 bytes = 0;
    for (const TJournalFile& file : files)
        bytes += file.Size;
    // The loop stops short of the last, newest file, and a kept or unremovable file lowers neither
    // total.
    for (qsizetype i = 0; i + 1 < files.size() && (count > maxRuns || bytes > maxBytes); ++i) {
        if (files[i].FileName == kept || !QFile::remove(files[i].FileName))
            continue;
        --count;
        bytes -= files[i].Size;
    }
}
