#pragma once

#include <QString>

// Retention of the journal folder: at most MaxKeptRuns journals and MaxKeptBytes together. Over
// either limit the oldest journals go first (in the order of JournalFiles: by the start time
// each records), never the newest one and never the journal of the run that is starting (kept),
// whatever their names, times or sizes say.
inline constexpr int MaxKeptRuns = 20;
inline constexpr qint64 MaxKeptBytes = qint64(1) << 30;
void PruneJournals(const QString& folder, const QString& kept, int maxRuns = MaxKeptRuns,
                   qint64 maxBytes = MaxKeptBytes);
