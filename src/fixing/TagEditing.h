#pragma once

#include "tags/ID3Types.h"

#include <QString>
#include <QStringList>

class TID3v1Tag;
class TID3v2Tag;

// Small steps on tag values that the fix, the bulk edits and the properties editor share.

// When the list is empty, adds S; otherwise S replaces its first value and the others stay.
void SetFirstOfList(QStringList& Strings, const QString& S);

// Removes every frame with the identifier from the tag's frame list.
void RemoveAllFramesByID(TID3v2Tag& AController, TID3FrameID FrameID);

// Writes the parts over the values by position, adding values where the list is shorter;
// values beyond the last part stay.
void SetLeadingValues(QStringList& values, const QStringList& parts);

// An ID3v1 text field takes the value, unless ID3v1 can hold none of its letters and digits
// (a title in Chinese): a field of question marks would say nothing.
void SetID3v1Text(QString& field, const QString& value);

// The year into both tags: the ID3v1 year; in the ID3v2 tag the year frame the tag has (the
// recording time in 2.4, TYER before, or the other version's frame when the tag holds only
// that, which writing turns into the version's own), a new one of the version's own otherwise.
// A recording time keeps its month and day as far as it holds them and drops its time of day;
// the same year changes nothing. An empty year removes the recording time (in 2.4 TYER too),
// and so does a year no date can have (0).
void WriteYear(TID3v2Tag& v2, TID3v1Tag& v1, const QString& year);

// The comment into both tags. The COMM frames without a description are the comment: one of
// them keeps it (an empty comment: none), the others go; frames with a description stay.
void WriteComment(TID3v2Tag& v2, TID3v1Tag& v1, const QString& comment);

// The track number into TRCK, which keeps the track count behind its "/" ("1/12" stays while the
// track is 1, and a track of 2 writes "2/12").
void WriteTrackNumber(TID3v2Tag& v2, const QString& track);

// The values the list shows from title to comment, as Fix and the properties dialog write them
// (each writes the artist and the cover its own way).
struct TListValues {
    const QString& Title;
    const QString& TrackNumber;
    const QString& AlbumTitle;
    const QString& Year;
    const QString& Genre;
    const QString& Comment;
};
void WriteListValues(TID3v2Tag& v2, TID3v1Tag& v1, const TListValues& values);

// The Track Number cell as it is written: only the digits 0 to 9 when it holds anything else,
// and "0" when nothing is left ("3/12" gives "312").
QString TrackNumberDigits(const QString& cell);

// The ID3v1 track number of a track number text: its value modulo 256, computed from its digits
// so that a number too long for any integer type still has one (spaces are ignored, and so is
// anything else that is not a digit).
quint8 ID3v1TrackNumber(const QString& trackNumber);

// The letters A to Z and the accented capitals the title edit knows become small letters; every
// other character stays (Ì and Ú among them).
QString LowerCaseWithAccents(const QString& text);
