// The frame base and the frames that hold text, numbers and dates.
#include "support/Error.h"
#include "tags/ID3FrameKinds.h"
#include "tags/ID3FrameTable.h"
#include "tags/ID3TextEncoding.h"
#include "tags/ID3Timestamp.h"

#include <algorithm>

using ID3Text::Terminator;

namespace {

// Content of a text-carrying frame: the encoding byte, then the text, built in one allocation.
QByteArray TextContent(TID3Encoding encoding, QStringView text) {
    QByteArray content;
    content.reserve(encoding == ienUTF_16 || encoding == ienUTF_16BE ? 3 + 2 * text.size()
                                                                     : 1 + text.size());
    content.append(char(encoding));
    ID3Text::AppendEncoded(content, text, encoding, Terminator::Without);
    return content;
}

bool IsWholeNumber(QStringView text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

[[noreturn]] void FailUnknownEncoding() {
    throw TError(QStringLiteral("Unknown encoding"));
}

} // namespace

TID3FrameKind TID3Frame::Kind() const {
    return ID3FrameInfo(FID).Kind;
}

QByteArray TID3Frame::ContentFor(TID3Version version) const {
    QByteArray built = BuildContent(version);
    if (FRead && FRead->Version == version && built == FRead->Built)
        return FRead->Bytes;
    return built;
}

void TID3Frame::KeepReadContent(QByteArrayView content, TID3Version version) {
    const TID3FrameKind kind = Kind();
    if (kind == TID3FrameKind::Picture || kind == TID3FrameKind::Skip ||
        kind == TID3FrameKind::OtherText)
        return;
    FRead = TReadContent{content.toByteArray(), BuildContent(version), version};
}

void TID3Frame::ReadEncoding(QByteArrayView content, qsizetype& pos) {
    if (pos >= content.size())
        return;
    const quint8 encoding = quint8(content[pos]);
    if (encoding > ienUTF_8)
        FailUnknownEncoding();
    FEncoding = TID3Encoding(encoding);
    ++pos;
}

void CheckID3FrameEncoding(TID3FrameID id, QByteArrayView content) {
    if (!content.isEmpty() && quint8(content[0]) > ienUTF_8 &&
        ID3FrameKindHasEncoding(ID3FrameInfo(id).Kind))
        FailUnknownEncoding();
}

std::unique_ptr<TID3Frame> CreateID3Frame(TID3FrameID id) {
    switch (ID3FrameInfo(id).Kind) {
    case TID3FrameKind::Text:
        return std::make_unique<TID3TextFrame>(id);
    case TID3FrameKind::SlashList:
    case TID3FrameKind::NulList:
        return std::make_unique<TID3SimpleListFrame>(id);
    case TID3FrameKind::Number:
        return std::make_unique<TID3NumberFrame>(id);
    case TID3FrameKind::Timestamp:
        return std::make_unique<TID3TimestampFrame>(id);
    case TID3FrameKind::Comment:
        return std::make_unique<TID3ContentFrame>(id);
    case TID3FrameKind::Picture:
        return std::make_unique<TID3PictureFrame>(id);
    case TID3FrameKind::OtherText:
    case TID3FrameKind::Skip:
        break;
    }
    return std::make_unique<TID3SkipFrame>(id);
}

// --- TID3TextFrame

bool TID3TextFrame::IsEmpty() const {
    // The content, encoding byte included, would take fewer than 2 bytes.
    return ID3Text::EncodesToNothing(FText, FEncoding);
}

void TID3TextFrame::ParseContent(QByteArrayView content, TID3Version) {
    qsizetype pos = 0;
    ReadEncoding(content, pos);
    FText = ID3Text::Read(content, pos, FEncoding);
}

QByteArray TID3TextFrame::BuildContent(TID3Version) const {
    return TextContent(ID3Text::ChooseWriteEncoding({FText}), FText);
}

void TID3TextFrame::AutoCorrect(TID3Version) {
    // A track number is a number, or a number and a count joined by "/".
    if (ID() != fiTrackNum || FText.isEmpty())
        return;
    const qsizetype slash = FText.indexOf(u'/');
    const QStringView text(FText);
    const bool valid =
        slash < 0 ? IsWholeNumber(text)
                  : IsWholeNumber(text.first(slash)) && IsWholeNumber(text.sliced(slash + 1));
    if (!valid) {
        FText.clear();
        ForgetReadContent();
    }
}

// --- TID3SimpleListFrame

bool TID3SimpleListFrame::SeparatedBySlash(TID3Version version) const {
    return Kind() == TID3FrameKind::SlashList && ID3SlashSeparatesValues(version);
}

bool TID3SimpleListFrame::EndsEachValue() const {
    return Kind() == TID3FrameKind::NulList;
}

void TID3SimpleListFrame::AppendEncoded(QByteArray& out, TID3Encoding encoding,
                                        TID3Version version) const {
    if (SeparatedBySlash(version) && FStrings.size() > 1) {
        ID3Text::AppendEncoded(out, FStrings.join(u'/'), encoding, Terminator::Without);
        return;
    }
    // Terminators end every value of TCON, and stand between the values of a 2.4 list.
    for (qsizetype i = 0; i < FStrings.size(); ++i)
        ID3Text::AppendEncoded(out, FStrings[i], encoding,
                               EndsEachValue() || i + 1 < FStrings.size() ? Terminator::With
                                                                          : Terminator::Without);
}

bool TID3SimpleListFrame::IsEmpty() const {
    // Without a value that holds something there is nothing to write, whatever the encoding
    // (a genre set to "" would leave a frame of terminators).
    return std::all_of(FStrings.cbegin(), FStrings.cend(),
                       [](const QString& value) { return value.isEmpty(); });
}

void TID3SimpleListFrame::ParseContent(QByteArrayView content, TID3Version version) {
    FStrings.clear();
    qsizetype pos = 0;
    ReadEncoding(content, pos);
    if (!SeparatedBySlash(version)) {
        // Terminators end or separate the values. Empty values at the end are the terminators
        // and padding some taggers leave behind, not values.
        while (pos < content.size())
            FStrings.append(ID3Text::Read(content, pos, FEncoding));
        while (!FStrings.isEmpty() && FStrings.constLast().isEmpty())
            FStrings.removeLast();
        return;
    }
    // One string cut at every "/". Taggers also separate values by terminators (TagLib does in
    // 2.3): each of those strings is cut the same way.
    while (pos < content.size()) {
        const QString text = ID3Text::Read(content, pos, FEncoding);
        if (!text.isEmpty())
            FStrings.append(text.split(u'/'));
    }
}

QByteArray TID3SimpleListFrame::BuildContent(TID3Version version) const {
    const TID3Encoding encoding = ID3Text::ChooseWriteEncoding(FStrings);
    QByteArray content(1, char(encoding));
    AppendEncoded(content, encoding, version);
    return content;
}

void TID3SimpleListFrame::AutoCorrect(TID3Version version) {
    // A "/" inside a value would read back as two values.
    if (SeparatedBySlash(version)) {
        for (QString& value : FStrings)
            if (value.contains(u'/')) {
                value.remove(u'/');
                ForgetReadContent();
            }
        return;
    }
    if (!EndsEachValue())
        return;
    // A genre given twice is written once: replacing a genre number by its name leaves the
    // name beside the refinement that repeated it.
    for (qsizetype i = FStrings.size() - 1; i > 0; --i)
        for (qsizetype j = 0; j < i; ++j)
            if (FStrings[j].compare(FStrings[i], Qt::CaseInsensitive) == 0) {
                FStrings.removeAt(i);
                ForgetReadContent();
                break;
            }
}

// --- TID3NumberFrame

bool TID3NumberFrame::IsYear() const {
    return ID() == fiYear || ID() == fiOrigYear;
}

QString TID3NumberFrame::Text() const {
    return IsYear() ? QStringLiteral("%1").arg(FNumber, 4, 10, QLatin1Char('0'))
                    : QString::number(FNumber);
}

bool TID3NumberFrame::IsEmpty() const {
    if (IsYear())
        return FNumber == 0;
    return ID3Text::EncodesToNothing(Text(), FEncoding);
}

void TID3NumberFrame::ParseContent(QByteArrayView content, TID3Version) {
    qsizetype pos = 0;
    ReadEncoding(content, pos);
    bool ok = false;
    FNumber = ID3Text::Read(content, pos, FEncoding).toUInt(&ok);
    if (!ok)
        FNumber = 0;
}

QByteArray TID3NumberFrame::BuildContent(TID3Version) const {
    return TextContent(ienISO_8859_1, Text());
}

void TID3NumberFrame::AutoCorrect(TID3Version) {
    if (IsYear() && FNumber > 9999) {
        FNumber = 0;
        ForgetReadContent();
    }
}

// --- TID3TimestampFrame

TID3TimestampFrame::TID3TimestampFrame(TID3FrameID id) : TID3Frame(id), FDateTime(ID3ZeroDate()) {}

void TID3TimestampFrame::SetDateTime(const QDateTime& dateTime) {
    FDateTime = dateTime;
    FPrecision.reset();
    FUnreadableText.reset();
}

void TID3TimestampFrame::SetText(const QString& text) {
    TID3TimestampPrecision precision = TID3TimestampPrecision::Year;
    FDateTime = ParseID3Timestamp(text, &precision);
    FPrecision = precision;
    FUnreadableText.reset();
    if (FDateTime == ID3ZeroDate())
        FUnreadableText = text;
}

TID3TimestampPrecision TID3TimestampFrame::Precision() const {
    if (FPrecision)
        return *FPrecision;
    const QTime time = FDateTime.time();
    return time.hour() || time.minute() || time.second() ? TID3TimestampPrecision::Second
                                                         : TID3TimestampPrecision::Day;
}

bool TID3TimestampFrame::SetYear(int year) {
    if (year < 1 || year > 9999)
        return false;
    if (!HoldsDate() || FDateTime == ID3ZeroDate()) {
        FDateTime = QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
        FPrecision = TID3TimestampPrecision::Year;
        FUnreadableText.reset();
        return true;
    }
    const QDate date = FDateTime.date();
    if (date.year() == year)
        return true;
    int day = date.day();
    // Moving a leap day into an ordinary year would give no date at all.
    if (date.month() == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    FDateTime = QDateTime(QDate(year, date.month(), day), QTime(0, 0), Qt::UTC);
    FPrecision = std::min(Precision(), TID3TimestampPrecision::Day);
    return true;
}

QString TID3TimestampFrame::Text() const {
    return FUnreadableText ? *FUnreadableText : FormatID3Timestamp(FDateTime, FPrecision);
}

void TID3TimestampFrame::ParseContent(QByteArrayView content, TID3Version) {
    qsizetype pos = 0;
    ReadEncoding(content, pos);
    SetText(ID3Text::Read(content, pos, FEncoding));
}

QByteArray TID3TimestampFrame::BuildContent(TID3Version) const {
    const QString text = Text();
    return TextContent(ID3Text::ChooseWriteEncoding({text}), text);
}

// --- TID3SkipFrame

bool TID3SkipFrame::IsEmpty() const {
    // A text frame kept as its bytes follows the text rule; the encoding byte is one of them.
    return Kind() == TID3FrameKind::OtherText ? FData.size() < 2 : FData.isEmpty();
}

void TID3SkipFrame::ParseContent(QByteArrayView content, TID3Version) {
    if (ID3FrameKindHasEncoding(Kind())) {
        qsizetype pos = 0;
        ReadEncoding(content, pos);
    }
    FData = content.toByteArray();
}

std::optional<QString> TID3SkipFrame::DuplicateKey() const {
    // Only one text frame of an identifier belongs in a tag; other frames may repeat.
    if (Kind() == TID3FrameKind::OtherText)
        return QString();
    return std::nullopt;
}
