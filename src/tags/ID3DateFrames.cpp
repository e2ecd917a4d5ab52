/*
 * Fills in the date frames of the target version from those of the other version.
 * CarryDatesIntoVersion picks a direction by version: for 2.4 it builds TDRC and TDOR, and for any
 * other version it builds TYER, TDAT, TIME and TORY. TDAT, TIME and TDOR are read and written as
 * kept raw frames whose data is an encoding byte followed by text.
 */
#include "tags/ID3DateFrames.h"

#include "tags/ID3FrameKinds.h"
#include "tags/ID3Frames.h"
#include "tags/ID3TextEncoding.h"

namespace {

// Yields null both when no frame has the id and when the first such frame is of another kind.
template <class T> const T* First(const TID3Frames& frames, TID3FrameID id) {
    const TID3Frame* frame = frames.FindFirst(id);
    return frame ? frame->As<T>() : nullptr;
}

// The text of a text frame kept as its bytes (TDAT, TIME, TDOR).
QString KeptText(const TID3Frames& frames, TID3FrameID id) {
    const auto* frame = First<TID3SkipFrame>(frames, id);
    if (!frame || frame->Data().isEmpty())
        return {};
    // The first byte of the kept data is the encoding, so the text starts at 1.
    qsizetype pos = 1;
    return ID3Text::Read(frame->Data(), pos, frame->Encoding());
}

void AddKeptText(TID3Frames& frames, TID3FrameID id, const QString& text) {
    auto frame = std::make_unique<TID3SkipFrame>(id);
    // The encoding byte goes before the Latin-1 text, which is the layout KeptText reads back.
    frame->SetData(char(ienISO_8859_1) + text.toLatin1());
    frames.Add(std::move(frame));
}

bool IsFourDigits(const QString& text) {
    if (text.size() != 4)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString YearText(quint32 year) {
    // Pads with zeros to four digits, so 7 gives "0007".
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// The date of TYER, TDAT (DDMM) and TIME (HHMM) as a timestamp's text.
QString TimestampOf(const TID3NumberFrame& year, const TID3Frames& frames) {
    QString text = YearText(year.Number());
    const QString day = KeptText(frames, fiDate);
    if (!IsFourDigits(day))
        return text;
    // TDAT is DDMM, so its halves are swapped into year-month-day order: year 1999 with "0512"
    // gives "1999-12-05", and a TIME of "0930" then adds "T09:30".
    text += u'-' + day.mid(2, 2) + u'-' + day.left(2);
    const QString time = KeptText(frames, fiTime);
    if (IsFourDigits(time))
        text += u'T' + time.left(2) + u':' + time.mid(2, 2);
    return text;
}

void CarryInto24(TID3Frames& frames) {
    const auto* year = First<TID3NumberFrame>(frames, fiYear);
    // Only years from 1 to 9999 are carried, the range that four digits can hold.
    if (!frames.FindFirst(fiRecordingTime) && year && year->Number() >= 1 &&
        year->Number() <= 9999) {
        auto date = std::make_unique<TID3TimestampFrame>(fiRecordingTime);
        date->SetText(TimestampOf(*year, frames));
        // A day or time no calendar has leaves the year alone.
        if (!date->HoldsDate())
            date->SetText(YearText(year->Number()));
        frames.Add(std::move(date));
    }
    const auto* original = First<TID3NumberFrame>(frames, fiOrigYear);
    if (!frames.FindFirst(fiOrigReleaseTime) && original && original->Number() >= 1 &&
        original->Number() <= 9999)
        AddKeptText(frames, fiOrigReleaseTime, YearText(original->Number()));
}

void CarryInto23(TID3Frames& frames) {
    using P = TID3TimestampPrecision;
    const auto* date = First<TID3TimestampFrame>(frames, fiRecordingTime);
    // Only a timestamp that holds a date with a year of at least 1 is split up.
    if (date && date->HoldsDate() && date->DateTime().date().year() >= 1) {
        const QDateTime when = date->DateTime();
        const P precision = date->Precision();
        if (!frames.FindFirst(fiYear)) {
            auto year = std::make_unique<TID3NumberFrame>(fiYear);
            year->SetNumber(quint32(when.date().year()));
            frames.Add(std::move(year));
        }
        // Day and time are added only as far as the precision reaches, so a year-only TDRC adds
        // TYER alone.
        if (precision >= P::Day && !frames.FindFirst(fiDate))
            AddKeptText(frames, fiDate, when.toString(QStringLiteral("ddMM")));
        if (precision >= P::Minute && !frames.FindFirst(fiTime))
            AddKeptText(frames, fiTime, when.toString(QStringLiteral("HHmm")));
    }
    // Only the first four characters of TDOR count, so "1987-03" still gives an original year of
    // 1987.
    const QString original = KeptText(frames, fiOrigReleaseTime).left(4);
    if (!frames.FindFirst(fiOrigYear) && IsFourDigits(original) && original.toUInt() >= 1) {
        auto year = std::make_unique<TID3NumberFrame>(fiOrigYear);
        year->SetNumber(original.toUInt());
        frames.Add(std::move(year));
    }
}

} // namespace

void CarryDatesIntoVersion(TID3Frames& frames, TID3Version version) {
    if (version == ive2_4)
        CarryInto24(frames);
    else
        CarryInto23(frames);
}
