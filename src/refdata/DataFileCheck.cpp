/*
 * Decides whether fetched bytes may replace a stored data file and returns the first problem as a
 * sentence. Defect runs its checks from the general to the specific: empty, undecodable, binary,
 * markup, then, for every kind but plain text, line rules and an entry count. KindOf picks which
 * line and count rules apply.
 */
#include "refdata/DataFileCheck.h"

#include "refdata/BreakApart.h"
#include "refdata/DataFileNames.h"
#include "support/TextFile.h"

#include <QLocale>
#include <optional>

namespace DataFileCheck {

namespace {

bool IsOneOf(const QString& name, const QString& a, const QString& b) {
    return name == a || name == b;
}

bool HoldsControlCharacters(const QString& text) {
    // Tab, CR and LF are allowed; any other C0 control character or DEL marks the content as
    // binary.
    for (const QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c.unicode() == 0x7F)
            return true;
    return false;
}

// A web page or any other markup: its first character that is not blank opens a tag, or it
// names the elements every HTML page has.
bool IsMarkup(const QString& text) {
    for (const QChar c : text) {
        if (c == u'<')
            return true;
        // Leading whitespace and a byte order mark (U+FEFF) are skipped, and any other first
        // character ends this test.
        if (!c.isSpace() && c != QChar(0xFEFF))
            break;
    }
    // These are searched anywhere in the text, without regard to case.
    for (const char* element : {"<html", "<head", "<body", "<script", "<!doctype"})
        if (text.contains(QLatin1String(element), Qt::CaseInsensitive))
            return true;
    return false;
}

// The first field of a line as the flat data file reads it: empty pieces between tabs dropped.
QString FirstField(const QString& line) {
    return TBreakApart::Split(line, QStringLiteral("\t")).value(0);
}

QString LineDefect(const QString& line, int number, TKind kind) {
    // Line numbers count from 1 and include comment and blank lines, so they point at the line in
    // the received file.
    const QString where = QStringLiteral("Line %1 of the received file ").arg(number);
    // The length limit holds for every kind that gets this far, .def files included.
    if (line.size() > MaxLineLength)
        return where + QStringLiteral("is too long for a data file.");
    const QString name = FirstField(line);
    if (kind == TKind::GenreList || kind == TKind::ArtistExceptionList) {
        if (name.size() > MaxNameLength)
            return where + QStringLiteral("is too long for a name.");
        // A line of tabs only has an empty name and fails here in an artist exception list; in a
        // genre list it passes but is not counted as an entry.
        if (kind == TKind::ArtistExceptionList && !name.contains(u'/'))
            return where + QStringLiteral("is not an artist name with \"/\".");
    }
    return {};
}

QString CountDefect(int entries, TKind kind) {
    const QLocale locale;
    if (entries == 0)
        return QStringLiteral("The received file holds no entry.");
    if (kind == TKind::GenreList && entries < MinGenres)
        return QStringLiteral("The received file holds %1 genre names; a genre list holds at "
                              "least %2.")
            .arg(locale.toString(entries), locale.toString(MinGenres));
    if ((kind == TKind::GenreList || kind == TKind::ArtistExceptionList) && entries > MaxNames)
        return QStringLiteral("The received file holds %1 names; a name list holds at most %2.")
            .arg(locale.toString(entries), locale.toString(MaxNames));
    return {};
}

} // namespace

TKind KindOf(const QString& localName, const QString& feeds) {
    using namespace DataFileNames;
    // Genre names are checked first, and a match of either genre name in localName or in feeds is
    // enough.
    if (IsOneOf(localName, MP3Genres, MyMP3Genres) || IsOneOf(feeds, MP3Genres, MyMP3Genres))
        return TKind::GenreList;
    if (IsOneOf(localName, MP3ArtistExceptions, MyMP3ArtistExceptions) ||
        IsOneOf(feeds, MP3ArtistExceptions, MyMP3ArtistExceptions))
        return TKind::ArtistExceptionList;
    // Only the extension marks a flat file, in any letter case, so "x.DEF" counts.
    if (localName.endsWith(QStringLiteral(".def"), Qt::CaseInsensitive))
        return TKind::FlatFile;
    return TKind::Text;
}

QString Defect(const QByteArray& bytes, TKind kind) {
    if (bytes.isEmpty())
        return QStringLiteral("The received file is empty.");
    QString encoding;
    const std::optional<QString> text = TextFile::DecodeStrictly(bytes, &encoding);
    if (!text)
        return QStringLiteral("The received file is not text: its bytes are not valid %1.")
            .arg(encoding);
    if (HoldsControlCharacters(*text))
        return QStringLiteral("The received file is not text: it holds binary data.");
    if (IsMarkup(*text))
        return QStringLiteral("The received file is a web page (HTML), not a data file.");
    // Plain text needs no line structure, so the checks stop here.
    if (kind == TKind::Text)
        return {};
    int entries = 0;
    int number = 0;
    for (const QString& line : TextFile::SplitLines(*text)) {
        ++number;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (const QString defect = LineDefect(line, number, kind); !defect.isEmpty())
            return defect;
        // Only lines with a non-empty first field count, so with MinGenres at 20 a genre list of
        // 19 such lines fails in CountDefect.
        if (!FirstField(line).isEmpty())
            ++entries;
    }
    return CountDefect(entries, kind);
}

} // namespace DataFileCheck
