#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "tags/ID3FileEnds.h"

// What a file is, as far as our writes can change it: the journal's unit. Our writes change
// only the tags, the name and the time of a file, never its audio, so a file's tag areas, size
// and time give back the exact file, and the digests of its tag areas and of the ends of its
// audio tell whether a file is still as a run left it.
struct TJournalFileState {
    QString Path;
    qint64 Size = 0;
    qint64 TimeNs = 0; // last-write time, nanoseconds since the epoch
    // The ID3v2 tag area as it stands (header, tag and padding), empty when there is none.
    QByteArray ID3v2;
    // The 128-byte ID3v1 tag, empty when there is none.
    QByteArray ID3v1;
    // The sizes and digests of those areas: all an after-state needs to keep.
    qint64 ID3v2Size = 0;
    qint64 ID3v1Size = 0;
    QByteArray ID3v2Digest;
    QByteArray ID3v1Digest;
    // The digest of the first and the last block of the audio (see AudioDigestOf); empty when
    // not taken (a state before a change, or noted by an older journal).
    QByteArray AudioDigest;

    // The bytes that are neither tag: the audio our writes leave alone.
    qint64 AudioSize() const { return Size - ID3v2Size - ID3v1Size; }
    // Same tags and size.
    bool SameTagsAs(const TJournalFileState& other) const;
    // Same tags, size and time.
    bool SameAs(const TJournalFileState& other) const;
    // Whether the digests of a state read back with its tags are those of its tags, and the tags
    // are tags: a record that was not written by a run of ours, or was edited since, is not.
    bool Consistent() const;
    // Whether the file looks like an MP3 file: its name says so, and it has an ID3v2 or an ID3v1
    // tag or the first bytes of its audio (audioStart) hold an MPEG frame's sync. Only such files
    // are ever changed back by an undo.
    bool LooksLikeMP3(QByteArrayView audioStart) const;
};

// Whether the name is an MP3 file's.
bool HasMP3Name(const QString& path);

// Reads the state of a file; nothing when it cannot be read (gone, not a regular file).
std::optional<TJournalFileState> ReadJournalFileState(const QString& path);
// The state of the file at path from its bytes read just now; nothing when they could not be.
std::optional<TJournalFileState> JournalFileStateOf(const QString& path, const TID3FileEnds& ends);

// The digest of the audio of the file at path whose tag areas are those of state: of its first
// and last AudioDigestBlock bytes (all of it when shorter). Taking the whole audio would cost a
// read of every byte of every file a run changes; the ends catch a file replaced by another of
// the same size, which is what an undo must not write over. Empty when the file cannot be read;
// audioStart receives the first block of the audio when given.
inline constexpr qint64 AudioDigestBlock = 4096;
QByteArray AudioDigestOf(const QString& path, const TJournalFileState& state,
                         QByteArray* audioStart = nullptr);

// The digest of a tag area, told apart by its length: 16 bytes (XXH3-128) by this program, 32
// (SHA-256) in journals of format 1.
QByteArray JournalDigest(QByteArrayView bytes, qsizetype length = 16);
