#pragma once

#include "fixing/JournalFileState.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading a run's journal back (the records: see JournalRecords.h).

// One file of a journalled run.
struct TJournalledFile {
    TJournalFileState Before; // the first state of the run, tags included when read with them
    // The last state the run left, without tag bytes; missing when the run ended (or was killed)
    // between the change and its note.
    std::optional<TJournalFileState> After;
    // A move whose outcome no later record tells (the run was killed around it): the file may
    // be under this name.
    QString PendingMove;
    // False when the record, read with its tags, does not hold what its digests say: it was not
    // written by a run of ours, or was edited since. Undo leaves such a file alone.
    bool Consistent = true;

    // Every name the run gave the file: before, after and the one a move may have reached.
    QStringList Names() const;
};

// A journal as read back.
struct TJournalRun {
    QString FileName; // the journal's path
    QString Id;       // its name without the folder and extension: the start time
    QString Operation;
    QDateTime Started;
    int Format = 0;
    // The runs an undo run put back (their ids), empty for any other run.
    QStringList Undoes;
    // The run was killed or crashed: its journal has no end. Journals of format 2 never tell.
    bool Interrupted = false;
    QList<TJournalledFile> Files; // in the order the run first touched them

    // A journal written by a newer version of the program: only its head is read.
    bool KnownFormat() const;
};

// Reads a journal up to its last complete record; nothing when it has no valid header. With
// tags, each file's state before the run holds its tags, and whether the record holds what its
// digests say is checked; without, the tag bytes are passed over unread.
std::optional<TJournalRun> ReadJournalRun(const QString& fileName, bool withTags = true);

// The journals of a folder, oldest first: by the start time each records, then by the file's
// last-write time (a clock set wrong names a journal wrong, but its records still tell their
// order among the others' as well as anything can).
struct TJournalFile {
    QString FileName;
    QDateTime Started; // invalid when the file holds no journal head
    qint64 TimeNs = 0;
    qint64 Size = 0;
};
QList<TJournalFile> JournalFiles(const QString& folder);

// The kept runs of a journal folder, newest first, read without their tags.
QList<TJournalRun> ListJournalRuns(const QString& folder);

// The file name ending of a journal.
inline constexpr QLatin1StringView JournalSuffix(".journal");
