#include "fixing/TagEditing.h"

#include "tags/ID3v1Tag.h"
#include "tags/ID3v2Tag.h"

#include <QList>
#include <algorithm>
#include <array>

void SetFirstOfList(QStringList& Strings, const QString& S) {
    if (Strings.isEmpty())
        Strings.append(S);
    else
        Strings.first() = S;
}

void RemoveAllFramesByID(TID3v2Tag& AController, TID3FrameID FrameID) {
    AController.Frames().RemoveAllByID(FrameID);
}

void SetLeadingValues(QStringList& values, const QStringList& parts) {
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i < values.size())
            values[i] = parts[i];
        else
            values.append(parts[i]);
    }
}

void SetID3v1Text(QString& field, const QString& value) {
    const auto holdable = [](QChar c) { return c.unicode() <= 0xFF && c.isLetterOrNumber(); };
    if (value.isEmpty() || std::any_of(value.begin(), value.end(), holdable))
        field = value;
}

void WriteYear(TID3v2Tag& v2, TID3v1Tag& v1, const QString& year) {
    v1.Year = year;
    TID3Frames& frames = v2.Frames();
    const bool v24 = v2.WriteVersion() == ive2_4;
    if (year.isEmpty()) {
        RemoveAllFramesByID(v2, fiRecordingTime);
        // A 2.4 tag keeps no year frame of 2.3, which writing would turn into a date again.
        if (v24)
            RemoveAllFramesByID(v2, fiYear);
        return;
    }
    const int number = year.toInt();
    TID3Frame* date = frames.FindFirst(fiRecordingTime);
    const bool hasYearFrame = frames.FindFirst(fiYear) != nullptr;
    // The frame that holds the year: the version's own, else the other version's one the tag
    // has, which writing turns into the version's own with the rest of its date.
    const bool inDate = v24 ? date || !hasYearFrame : date && !hasYearFrame;
    if (!inDate) {
        v2.Texts().SetYear(quint32(number));
        return;
    }
    auto* timestamp =
        date ? date->As<TID3TimestampFrame>() : v2.AddFrameAs<TID3TimestampFrame>(fiRecordingTime);
    // Year 0 names no date: the tag then has no recording time, as with an empty year.
    if (!timestamp || !timestamp->SetYear(number))
        RemoveAllFramesByID(v2, fiRecordingTime);
}

void WriteComment(TID3v2Tag& v2, TID3v1Tag& v1, const QString& comment) {
    SetID3v1Text(v1.Comment, comment);
    // The comment is the frames without a description; the others hold other programs' data
    // (a player's loudness values, a tagger's own fields) and stay as they are. Of the comment
    // frames one is kept, the one holding the comment already when there is one, so that its
    // language and its bytes stay.
    TID3Frames& frames = v2.Frames();
    TID3ContentFrame* kept = nullptr;
    QList<const TID3Frame*> dropped;
    for (TID3Frame* frame = frames.FindFirst(fiComment); frame;
         frame = frames.FindNext(fiComment, frame)) {
        auto* plain = frame->As<TID3ContentFrame>();
        if (!plain || !plain->Description().isEmpty())
            continue;
        if (!kept || (kept->Text() != comment && plain->Text() == comment)) {
            if (kept)
                dropped.append(kept);
            kept = plain;
        } else {
            dropped.append(plain);
        }
    }
    for (const TID3Frame* frame : dropped)
        frames.Remove(frame);
    if (comment.isEmpty()) {
        if (kept)
            frames.Remove(kept);
        return;
    }
    if (!kept)
        kept = v2.AddFrameAs<TID3ContentFrame>(fiComment);
    kept->SetText(comment);
}

void WriteTrackNumber(TID3v2Tag& v2, const QString& track) {
    // The album's track count behind a "/" stays with the number.
    const QString present = v2.Texts().TrackNum();
    const qsizetype slash = present.indexOf(u'/');
    if (slash < 0 || track == u"0") {
        v2.Texts().SetTrackNum(track);
        return;
    }
    if (present.left(slash) != track)
        v2.Texts().SetTrackNum(track + present.mid(slash));
}

QString TrackNumberDigits(const QString& cell) {
    QString digits;
    for (const QChar c : cell)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

quint8 ID3v1TrackNumber(const QString& trackNumber) {
    unsigned value = 0;
    for (const QChar c : trackNumber)
        if (c >= u'0' && c <= u'9')
            value = (value * 10 + unsigned(c.unicode() - u'0')) % 256;
    return quint8(value);
}

namespace {

// The accented capitals that become small letters 0x20 above them.
constexpr std::array<char16_t, 26> LatinOneCapitals = {
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8,
    0x00C9, 0x00CA, 0x00CB, 0x00CD, 0x00CE, 0x00CF, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D8, 0x00D9, 0x00DB, 0x00DC, 0x00DD};
// And those whose small letter follows them.
constexpr std::array<char16_t, 8> LatinExtendedCapitals = {0x0106, 0x010C, 0x0112, 0x0118,
                                                           0x0141, 0x015E, 0x0160, 0x017D};

template <std::size_t N> bool Contains(const std::array<char16_t, N>& set, char16_t c) {
    return std::find(set.begin(), set.end(), c) != set.end();
}

} // namespace

QString LowerCaseWithAccents(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || Contains(LatinOneCapitals, u))
            c = QChar(char16_t(u + 0x20));
        else if (Contains(LatinExtendedCapitals, u))
            c = QChar(char16_t(u + 1));
    }
    return result;
}

void WriteListValues(TID3v2Tag& v2, TID3v1Tag& v1, const TListValues& values) {
    SetID3v1Text(v1.SongName, values.Title);
    v2.Texts().SetTitle(values.Title);
    v1.AlbumTrack = ID3v1TrackNumber(values.TrackNumber);
    WriteTrackNumber(v2, values.TrackNumber);
    SetID3v1Text(v1.Album, values.AlbumTitle);
    v2.Texts().SetAlbum(values.AlbumTitle);
    WriteYear(v2, v1, values.Year);
    v1.SetGenreAsString(values.Genre);
    SetFirstOfList(v2.Texts().ContentType(), values.Genre);
    WriteComment(v2, v1, values.Comment);
}
