// Comment and picture frames.
#include "support/Error.h"
#include "tags/ID3FileIO.h"
#include "tags/ID3FrameKinds.h"
#include "tags/ID3TextEncoding.h"
#include "tags/LanguageCodes.h"

using ID3Text::Terminator;

namespace {

// Written when a frame has no valid three-letter code; compared ignoring case.
const QString UnknownLanguage = QStringLiteral("XXX");

bool IsUnknownLanguage(const QString& language) {
    return language.compare(UnknownLanguage, Qt::CaseInsensitive) == 0;
}

// Reads up to count Latin-1 bytes; a zero byte ends the text but not the field.
QString ReadFixedLatin1(QByteArrayView content, qsizetype& pos, qsizetype count) {
    // The field is clipped to the bytes that are left, so a short frame yields fewer than count
    // bytes; pos moves past the whole field, not just up to its zero byte.
    const QByteArrayView field = content.sliced(pos, qMin(count, content.size() - pos));
    pos += field.size();
    const qsizetype zero = field.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? field : field.first(zero));
}

} // namespace

// --- TID3ContentFrame

bool TID3ContentFrame::IsEmpty() const {
    // A frame whose language is set but unknown still counts as empty.
    return FText.isEmpty() && FDescription.isEmpty() &&
           (FLanguage.isEmpty() || IsUnknownLanguage(FLanguage));
}

// Fields are read in frame order: the encoding byte, three language bytes, then the description
// and the text, both in the frame's encoding.
void TID3ContentFrame::ParseContent(QByteArrayView content, TID3Version) {
    qsizetype pos = 0;
    ReadEncoding(content, pos);
    FLanguage = ReadFixedLatin1(content, pos, 3);
    FDescription = ID3Text::Read(content, pos, FEncoding);
    FText = ID3Text::Read(content, pos, FEncoding);
}

QByteArray TID3ContentFrame::BuildContent(TID3Version) const {
    // One encoding serves both strings, because the frame has a single encoding byte.
    const TID3Encoding encoding = ID3Text::ChooseWriteEncoding({FDescription, FText});
    // A language that is not exactly three characters is written as the unknown code, so this
    // field always takes three bytes.
    const QByteArray language = FLanguage.size() == 3 ? FLanguage.toLatin1() : "XXX";
    QByteArray content;
    // The reservation is an estimate; it only spares reallocations while appending.
    content.reserve(4 + 2 * (FDescription.size() + FText.size()) + 6);
    content.append(char(encoding));
    content.append(language);
    ID3Text::AppendEncoded(content, FDescription, encoding, Terminator::With);
    // Only the description gets a terminator; the text is the last field and ends with the frame.
    ID3Text::AppendEncoded(content, FText, encoding, Terminator::Without);
    return content;
}

void TID3ContentFrame::AutoCorrect(TID3Version) {
    QString corrected = UnknownLanguage;
    // A code is kept, lowercased, only when it is a known ISO 639-2 code; anything else, "xxx"
    // included, becomes "XXX". So "ENG" becomes "eng", and "en" becomes "XXX".
    if (!IsUnknownLanguage(FLanguage) && FLanguage.size() == 3 &&
        IsISO6392Code(FLanguage.toLower()))
        corrected = FLanguage.toLower();
    // The comparison is case-sensitive, so a change from "ENG" to "eng" counts and calls
    // ForgetReadContent.
    if (corrected != FLanguage) {
        FLanguage = corrected;
        ForgetReadContent();
    }
}

std::optional<QString> TID3ContentFrame::DuplicateKey() const {
    // Frames with the same language and description collide; the zero character keeps "ab" + "c"
    // apart from "a" + "bc".
    return FLanguage + QChar(0) + FDescription;
}

// --- TID3PictureFrame

void TID3PictureFrame::LoadFromFile(const QString& path) {
    FData = ID3FileIO::ReadWholeFile(path);
}

void TID3PictureFrame::Clear() {
    FMIMEType.clear();
    FPictureType = ptOther;
    FDescription.clear();
    FData.clear();
}

bool TID3PictureFrame::IsEmpty() const {
    // A frame that holds only the link MIME type, with no data and no description, still counts as
    // empty.
    return FData.isEmpty() && (FMIMEType.isEmpty() || FMIMEType == QLatin1String(LinkMIMEType)) &&
           FDescription.isEmpty();
}

qsizetype TID3PictureFrame::ParseContentHead(QByteArrayView content, TID3Version version) {
    qsizetype pos = 0;
    ReadEncoding(content, pos);
    // Version 2.2 stores a fixed three-byte image format instead of a MIME string; fewer bytes are
    // taken when the content is shorter.
    if (version == ive2_2) {
        const qsizetype start = pos;
        pos = qMin(pos + 3, content.size());
        FMIMEType = ID3MIMETypeFromImageFormat(content.sliced(start, pos - start));
    } else {
        FMIMEType = ID3Text::Read(content, pos, ienISO_8859_1);
    }
    FPictureType = ptOther;
    if (pos < content.size()) {
        // A missing type byte leaves ptOther, and a byte at or above ID3PictureTypeCount is mapped
        // to ptOther.
        const quint8 type = quint8(content[pos++]);
        FPictureType = type < ID3PictureTypeCount ? TID3PictureType(type) : ptOther;
    }
    FDescription = ID3Text::Read(content, pos, FEncoding);
    // The returned position is where the picture data begins; ParseContent takes everything from
    // there on.
    return pos;
}

void TID3PictureFrame::ParseContent(QByteArrayView content, TID3Version version) {
    FData = content.sliced(ParseContentHead(content, version)).toByteArray();
}

QByteArray TID3PictureFrame::BuildContentHead(TID3Version version) const {
    // The encoding is chosen for the description alone, since the MIME type is always written as
    // ISO-8859-1.
    const TID3Encoding encoding = ID3Text::ChooseWriteEncoding({FDescription});
    QByteArray content(1, char(encoding));
    // The 2.2 head takes the three-byte format with no terminator.
    if (version == ive2_2)
        content.append(ID3ImageFormatFromMIMEType(FMIMEType));
    else
        ID3Text::AppendEncoded(content, FMIMEType, ienISO_8859_1, Terminator::With);
    content.append(char(FPictureType));
    ID3Text::AppendEncoded(content, FDescription, encoding, Terminator::With);
    return content;
}

QByteArray TID3PictureFrame::BuildContent(TID3Version version) const {
    QByteArray content = BuildContentHead(version);
    content.reserve(content.size() + FData.size());
    content.append(FData);
    return content;
}

std::optional<QString> TID3PictureFrame::DuplicateKey() const {
    // The two file icons may stand only once each, whatever their description.
    const QString type = QString::number(FPictureType);
    if (FPictureType == ptFileIcon || FPictureType == ptOtherFileIcon)
        return type;
    return type + QChar(0) + FDescription;
}

QString ID3MIMETypeFromImageFormat(QByteArrayView format) {
    // Bytes after a zero are ignored; any format other than JPG, PNG or the link type becomes
    // "image/" plus its lowercased text, so "GIF" gives "image/gif".
    const qsizetype zero = format.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? format : format.first(zero));
    if (text == QLatin1String(TID3PictureFrame::LinkMIMEType))
        return text;
    if (text.compare(u"JPG", Qt::CaseInsensitive) == 0)
        return QStringLiteral("image/jpeg");
    if (text.compare(u"PNG", Qt::CaseInsensitive) == 0)
        return QStringLiteral("image/png");
    return QStringLiteral("image/") + text.toLower();
}

QByteArray ID3ImageFormatFromMIMEType(const QString& mimeType) {
    const QString mime = mimeType.toLower();
    if (mime == QLatin1String(TID3PictureFrame::LinkMIMEType))
        return TID3PictureFrame::LinkMIMEType;
    if (mime == u"image/jpeg" || mime == u"image/jpg" || mime == u"image/pjpeg")
        return "JPG";
    if (mime == u"image/bmp" || mime == u"image/bitmap")
        return "BMP";
    if (mime == u"image/tif" || mime == u"image/tiff")
        return "TIF";
    const qsizetype slash = mime.indexOf(u'/');
    // With no slash, indexOf gives -1 and the whole type is used. The first three characters are
    // uppercased and padded to three with spaces: "image/gif" gives "GIF", "image/webp" gives
    // "WEB" and "image/x" gives "X  ".
    QByteArray format = mime.sliced(slash + 1).left(3).toUpper().toLatin1();
    return format.leftJustified(3, ' ');
}
