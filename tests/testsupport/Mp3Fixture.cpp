/*
 * Builds MP3 file bytes by hand for tests. Each Mp3Bytes function returns one piece by plain
 * concatenation: a frame, a tag header, a text payload, filler picture bytes, audio frames or an
 * ID3v1 tag. Mp3Fixture appends frames to FFrames as its builder methods are called, and FVersion
 * decides their layout and text encoding. Nothing is assembled until TagBytes or Bytes joins the
 * tag, the audio frames and any ID3v1 tag.
 */
#include "testsupport/Mp3Fixture.h"

#include <cstring>
#include <stdexcept>

namespace Mp3Bytes {

namespace {

QByteArray BigEndian(quint32 value, int count) {
    QByteArray bytes(count, '\0');
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        bytes[i] = char(value & 0xFF);
    return bytes;
}

// Each byte holds seven bits and its high bit is always clear, so 257 gives 00 00 02 01. Bits
// above the 28th are dropped.
QByteArray Synchsafe(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 3; i >= 0; --i, value >>= 7)
        bytes[i] = char(value & 0x7F);
    return bytes;
}

} // namespace

QByteArray Frame22(const char* id, const QByteArray& content) {
    // Version 2.2 frames have no flag bytes, and only the low 3 bytes of the size are kept.
    return QByteArray(id, 3) + BigEndian(quint32(content.size()), 3) + content;
}

QByteArray Frame23(const char* id, const QByteArray& content, quint16 flags) {
    return QByteArray(id, 4) + BigEndian(quint32(content.size()), 4) + BigEndian(flags, 2) +
           content;
}

QByteArray Frame24(const char* id, const QByteArray& content, quint16 flags) {
    return QByteArray(id, 4) + Synchsafe(quint32(content.size())) + BigEndian(flags, 2) + content;
}

QByteArray Frame(int major, const char* id, const QByteArray& content) {
    switch (major) {
    case 2:
        return Frame22(id, content);
    case 3:
        return Frame23(id, content);
    default:
        return Frame24(id, content);
    }
}

QByteArray Tag(int major, const QByteArray& frames, quint8 flags, int padding) {
    QByteArray tag("ID3", 3);
    tag.append(char(major));
    tag.append('\0');
    tag.append(char(flags));
    // The size leaves out the 10-byte header: 20 bytes of frames and 10 of padding store 30, as 00
    // 00 00 1E.
    tag.append(Synchsafe(quint32(frames.size() + padding)));
    tag.append(frames);
    tag.append(padding, '\0');
    return tag;
}

QByteArray Latin1(const QByteArray& text) {
    return QByteArray(1, '\0') + text;
}

QByteArray Utf16(const QString& text, bool terminated) {
    QByteArray bytes("\x01\xFF\xFE", 3);
    // Each UTF-16 code unit is written low byte first, after encoding byte 1 and the FF FE byte
    // order mark.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    if (terminated)
        bytes.append(2, '\0');
    return bytes;
}

QByteArray Encoded(int encoding, const QByteArray& bytes) {
    return QByteArray(1, char(encoding)) + bytes;
}

QByteArray PictureBytes(int size) {
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    quint32 state = 0x9E3779B9;
    // A fixed seed makes the bytes the same on every run. A size below 4 cuts into the JPEG start
    // as well.
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes.left(size);
}

QByteArray Audio(int frameCount) {
    constexpr int FrameSize = 417;
    QByteArray audio;
    quint32 state = 0x12345678;
    for (int f = 0; f < frameCount; ++f) {
        // Every frame gets the same 4-byte header, followed by pseudo-random bytes from a fixed
        // seed, so the output repeats from run to run. A count of 0 gives no audio at all.
        audio.append("\xFF\xFB\x90\x64", 4);
        for (int i = 4; i < FrameSize; ++i) {
            state = state * 1103515245u + 12345u;
            audio.append(char(state >> 24));
        }
    }
    return audio;
}

QByteArray ID3v1(const TID3v1Fields& fields) {
    QByteArray tag(128, '\0');
    tag.replace(0, 3, "TAG");
    const auto put = [&tag](int offset, int size, const QByteArray& text) {
        const QByteArray cut = text.left(size);
        // The tag starts as zero bytes, so shorter text ends up zero-padded and longer text is cut
        // to the field size.
        tag.replace(offset, cut.size(), cut);
    };
    put(3, 30, fields.Title);
    put(33, 30, fields.Artist);
    put(63, 30, fields.Album);
    put(93, 4, fields.Year);
    put(97, fields.Track > 0 ? 28 : 30, fields.Comment);
    if (fields.Track > 0) {
        tag[125] = '\0';
        tag[126] = char(fields.Track);
    }
    tag[127] = char(fields.Genre);
    return tag;
}

} // namespace Mp3Bytes

namespace {

// The three-letter identifiers of version 2.2 for the frames the fixtures write.
const char* Id22(const char* id) {
    static const struct {
        const char* Id;
        const char* Id22;
    } names[] = {{"TPE1", "TP1"}, {"TOPE", "TOA"}, {"TIT2", "TT2"}, {"TRCK", "TRK"},
                 {"TALB", "TAL"}, {"TYER", "TYE"}, {"TCON", "TCO"}, {"COMM", "COM"},
                 {"APIC", "PIC"}, {"TPE2", "TP2"}};
    for (const auto& n : names)
        if (std::strcmp(n.Id, id) == 0)
            return n.Id22;
    // Any identifier outside this table throws, so a version 2.2 fixture can use only these
    // frames.
    throw std::invalid_argument(std::string("no ID3v2.2 name for ") + id);
}

bool FitsLatin1(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

char Mp3Fixture::EncodingFor(const QString& text) const {
    if (FitsLatin1(text))
        return 0;
    // Latin-1 (0) is chosen when every character is at most U+00FF. Otherwise it is UTF-8 (3) in
    // 2.4 and UTF-16 (1) in 2.2 and 2.3.
    return FVersion == 4 ? 3 : 1;
}

QByteArray Mp3Fixture::Encode(const QString& text, char encoding, bool terminated) {
    QByteArray bytes;
    switch (encoding) {
    case 0:
        bytes = text.toLatin1();
        break;
    case 1:
        // The leading encoding byte from Utf16 is dropped and the byte order mark is kept. The
        // terminator added below is two zero bytes for UTF-16 and one for the other encodings.
        bytes = Mp3Bytes::Utf16(text).mid(1);
        break;
    default:
        bytes = text.toUtf8();
        break;
    }
    if (terminated)
        bytes.append(encoding == 1 ? 2 : 1, '\0');
    return bytes;
}

Mp3Fixture& Mp3Fixture::Raw(const char* id, const QByteArray& content) {
    // Once PlainFrameSizes is set, frames use the 2.3 layout whatever FVersion is. Otherwise 2.2
    // maps four-letter identifiers through Id22 and passes three-letter ones through unchanged.
    if (FPlainFrameSizes)
        FFrames += Mp3Bytes::Frame23(id, content);
    else
        FFrames += Mp3Bytes::Frame(FVersion, FVersion == 2 && std::strlen(id) == 4 ? Id22(id) : id,
                                   content);
    return *this;
}

Mp3Fixture& Mp3Fixture::Text(const char* id, const QStringList& values) {
    // One encoding serves all the values and is chosen on their concatenation, so a single
    // non-Latin-1 value switches them all.
    const char encoding = EncodingFor(values.join(QString()));
    QByteArray content(1, encoding);
    if (FVersion != 4) {
        content += Encode(values.join(u'/'), encoding, false);
    } else {
        // In 2.4 every value but the last is zero-terminated: {"AC", "DC"} in Latin-1 gives 00 'A'
        // 'C' 00 'D' 'C'.
        for (qsizetype i = 0; i < values.size(); ++i)
            content += Encode(values[i], encoding, i + 1 < values.size());
    }
    return Raw(id, content);
}

Mp3Fixture& Mp3Fixture::Comment(const QString& text, const QString& description) {
    const char encoding = EncodingFor(description + text);
    // The content is the encoding byte, the language "eng", the terminated description and then
    // the text without a terminator.
    return Raw("COMM", QByteArray(1, encoding) + "eng" + Encode(description, encoding, true) +
                           Encode(text, encoding, false));
}

Mp3Fixture& Mp3Fixture::Picture(int pictureType, const QByteArray& mimeType,
                                const QByteArray& data) {
    QByteArray content(1, '\0');
    if (FVersion == 2) {
        // A MIME type without a slash is used whole. "image/png" gives "PNG"; longer subtypes are
        // cut to three characters and shorter ones are padded with spaces.
        const QByteArray subtype = mimeType.mid(mimeType.indexOf('/') + 1).toUpper();
        content += subtype == "JPEG" ? QByteArray("JPG") : subtype.leftJustified(3, ' ', true);
    } else {
        content += mimeType + '\0';
    }
    content += char(pictureType);
    content += '\0'; // empty description
    content += data;
    return Raw("APIC", content);
}

Mp3Fixture& Mp3Fixture::ID3v1(const Mp3Bytes::TID3v1Fields& fields) {
    FID3v1 = Mp3Bytes::ID3v1(fields);
    return *this;
}

Mp3Fixture& Mp3Fixture::Padding(int bytes) {
    FPadding = bytes;
    return *this;
}

Mp3Fixture& Mp3Fixture::Flags(quint8 flags) {
    FFlags = flags;
    return *this;
}

Mp3Fixture& Mp3Fixture::PlainFrameSizes() {
    FPlainFrameSizes = true;
    return *this;
}

Mp3Fixture& Mp3Fixture::AudioFrames(int count) {
    FAudioFrames = count;
    return *this;
}

QByteArray Mp3Fixture::TagBytes() const {
    // Version 0 gives no tag, even when frames were added.
    return FVersion == 0 ? QByteArray() : Mp3Bytes::Tag(FVersion, FFrames, FFlags, FPadding);
}

QByteArray Mp3Fixture::Bytes() const {
    return TagBytes() + Mp3Bytes::Audio(FAudioFrames) + FID3v1;
}
