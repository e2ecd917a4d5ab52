/*
 * Turns file bytes into text and lines of text back into bytes. Decode chooses an encoding from a
 * byte-order mark; without one it tries UTF-8 and falls back to Windows-1252. DecodeStrictly makes
 * the same choice but rejects bytes that are invalid in the chosen encoding, and reports that
 * encoding's name. Read passes a whole file to Decode, and SplitLines cuts the decoded text into
 * lines. On the way back, EncodeLines builds the bytes, WriteAtomically stores them, and
 * WriteLines joins the two.
 */
#include "support/TextFile.h"

#include "support/Error.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <optional>
#include <utility>

namespace TextFile {

namespace {

// Windows-1252 differs from ISO-8859-1 only in 0x80..0x9F; the five holes map to themselves.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Compares the bytes as unsigned values, so prefixes above 0x7F match whatever the signedness of
// char; an array shorter than the prefix never matches.
bool StartsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    return true;
}

// The Unicode encoding a byte-order mark names, and the mark's length; none without one.
std::optional<std::pair<QStringDecoder::Encoding, qsizetype>>
MarkedEncoding(const QByteArray& bytes) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return std::pair(QStringDecoder::Utf8, qsizetype(3));
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return std::pair(QStringDecoder::Utf16LE, qsizetype(2));
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return std::pair(QStringDecoder::Utf16BE, qsizetype(2));
    return std::nullopt;
}

} // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
    // Every byte becomes exactly one UTF-16 unit, so the string is sized once and filled in place;
    // bytes 0x41 0x80 give 'A' followed by the table's entry at index 0.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (char ch : bytes) {
        // Bytes 0x80..0x9F are looked up at b - 0x80 (0x85 reads index 5); every other byte keeps
        // its value as the code point, as in Latin-1.
        const auto b = static_cast<unsigned char>(ch);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return result;
}

QString Decode(const QByteArray& bytes) {
    // With a mark, the mark is sliced off and the decoder's output is returned without checking
    // for decoding errors.
    if (const auto marked = MarkedEncoding(bytes))
        return QStringDecoder(marked->first).decode(QByteArrayView(bytes).sliced(marked->second));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere sends the whole input to Windows-1252, which takes every
    // byte, so Decode never fails; empty input comes back as empty text.
    if (!utf8.hasError())
        return text;
    return DecodeWindows1252(bytes);
}

std::optional<QString> DecodeStrictly(const QByteArray& bytes, QString* encoding) {
    // Skips the mark, then yields nothing on any decoder error or on text that is not well-formed
    // UTF-16.
    const auto decode = [&bytes](QStringDecoder::Encoding e, qsizetype skip) {
        QStringDecoder decoder(e);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
        // The UTF-16 decoder lets a lone surrogate through.
        return decoder.hasError() || !QStringView(text).isValidUtf16() ? std::optional<QString>()
                                                                       : std::optional(text);
    };
    if (const auto marked = MarkedEncoding(bytes)) {
        const bool utf8 = marked->first == QStringDecoder::Utf8;
        *encoding = utf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16");
        // The UTF-16 mark is two bytes, so an odd total means one byte dangles at the end.
        if (!utf8 && bytes.size() % 2 != 0)
            return std::nullopt;
        return decode(marked->first, marked->second);
    }
    *encoding = QStringLiteral("UTF-8");
    // Without a mark, valid UTF-8 wins; encoding is set again before the fallback, so the caller
    // always sees the name of the encoding tried last.
    if (std::optional<QString> text = decode(QStringDecoder::Utf8, 0))
        return text;
    // The five bytes that Windows-1252 leaves undefined do not occur in its text.
    *encoding = QStringLiteral("Windows-1252");
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            return std::nullopt;
    }
    return DecodeWindows1252(bytes);
}

QString Read(const QString& path) {
    QFile file(path);
    // A missing file and an unreadable one both throw; the message carries the path and Qt's error
    // text.
    if (!file.open(QIODevice::ReadOnly))
        throw TError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return Decode(file.readAll());
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Each CR, LF or CR LF closes the line begun at start, and a CR LF pair counts as one break:
    // "a\r\nb\rc\n" gives "a", "b", "c".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last break forms a final line, so "" gives an empty list and "\n" gives
    // one empty line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The && chain stops at the first failing step; a short write counts as a failure, and only
    // commit replaces the target.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    // An uncommitted file removes its temporary file when it goes.
    if (!written && error)
        *error = file.errorString();
    return written;
}

QByteArray EncodeLines(const QStringList& lines, Bom bom) {
    QByteArray bytes;
    if (bom == Bom::With)
        bytes.append("\xEF\xBB\xBF");
    for (const QString& line : lines) {
        bytes.append(line.toUtf8());
        // Every line, the last one included, ends in CR LF, so SplitLines reads back the same
        // lines.
        bytes.append("\r\n");
    }
    return bytes;
}

bool WriteLines(const QString& path, const QStringList& lines, Bom bom) {
    // No error text is requested, so the reason for a failure is dropped here.
    return WriteAtomically(path, EncodeLines(lines, bom));
}

} // namespace TextFile
