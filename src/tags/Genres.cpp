/*
 * Maps ID3v1 genre numbers to names and back, and expands ID3v2 genre references into plain text.
 * The name list is built once, on first use, and shared by every lookup; a name's index in it is
 * its genre number. DecodeGenreReferences reads leading parenthesised references through
 * ReferencedGenreNumber and joins the pieces with AppendGenrePiece. It then appends the trailing
 * text, unless that text only repeats what the references gave.
 */
#include "tags/Genres.h"

#include <optional>

namespace {

// The list order is the numbering, with "Blues" at 0 and "Rock" at 17, so inserting or reordering
// a name shifts every later number. The length must equal ID3v1GenreCount, because the lookups
// bound their indexes by that constant.
QStringList MakeGenreNames() {
    return {// The genres of the ID3v1 standard.
            "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
            "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock",
            "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack",
            "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
            "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
            "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
            "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic",
            "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta",
            "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret",
            "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
            "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
            // The extensions that taggers added later.
            "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin",
            "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock",
            "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
            "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music",
            "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
            "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul",
            "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall",
            "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop",
            "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
            "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue",
            "Salsa", "Trash Metal", "Anime", "JPop", "SynthPop"};
}

// The index of "Psychedelic" in the list, returned for its common misspelling.
constexpr int PsychedelicNumber = 67;

// Appends a piece of genre text, with a space between pieces unless the piece brings its own.
void AppendGenrePiece(QString& result, const QString& piece) {
    // No space is added when either side is empty: "Rock" then "Classic" gives "Rock Classic",
    // while " Classic" is appended as it stands.
    if (!result.isEmpty() && !piece.isEmpty() && !piece.startsWith(u' '))
        result += u' ';
    result += piece;
}

// The genre number of a reference; nothing when the text is not made of ASCII digits or the
// number has no name (long digit runs must not overflow).
std::optional<int> ReferencedGenreNumber(QStringView digits) {
    if (digits.isEmpty())
        return std::nullopt;
    int number = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The bound is checked after each digit, so no value beyond 147 × 10 + 9 is ever formed;
        // "150" fails at its third digit, and "0017" passes as 17.
        number = number * 10 + (c.unicode() - u'0');
        if (number >= ID3v1GenreCount)
            return std::nullopt;
    }
    return number;
}

} // namespace

const QStringList& ID3v1GenreNames() {
    static const QStringList names = MakeGenreNames();
    return names;
}

QString GenreNameFromNumber(int number) {
    if (number < 0 || number >= ID3v1GenreCount)
        return {};
    return ID3v1GenreNames().at(number);
}

int GenreNumberFromName(const QString& name) {
    // An empty name counts as unknown and is not matched against the list.
    if (name.isEmpty())
        return ID3v1NoGenre;
    const QStringList& names = ID3v1GenreNames();
    // A linear, case-insensitive scan returns the first index whose whole name equals the input.
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    if (name.compare(u"Psychadelic", Qt::CaseInsensitive) == 0)
        return PsychedelicNumber;
    return ID3v1NoGenre;
}

QString DecodeGenreReferences(const QString& value) {
    // A value that is wholly a named number is a bare reference. Anything else, "300" included,
    // goes to the parser below and is kept there as text.
    if (const std::optional<int> number = ReferencedGenreNumber(value))
        return GenreNameFromNumber(*number);
    QString result;
    qsizetype textStart = 0;
    qsizetype pos = 0;
    // Each pass consumes one "(…)" reference; textStart marks where the plain text would begin if
    // parsing stopped at that point.
    while (pos < value.size() && value.at(pos) == u'(') {
        textStart = pos;
        if (pos + 1 < value.size() && value.at(pos + 1) == u'(') {
            // "((" escapes a parenthesis that belongs to the text.
            textStart = pos + 1;
            break;
        }
        // An unclosed parenthesis ends parsing, and the text from that '(' on is kept as it
        // stands.
        const qsizetype close = value.indexOf(u')', pos + 1);
        if (close < 0)
            break;
        const QStringView inner = QStringView(value).mid(pos + 1, close - pos - 1);
        // An empty "()" is consumed and adds nothing. An unknown inner text, such as "(abc)",
        // stops parsing and leaves "(abc)" and all that follows as text.
        if (!inner.isEmpty()) {
            if (const std::optional<int> number = ReferencedGenreNumber(inner))
                AppendGenrePiece(result, GenreNameFromNumber(*number));
            else if (inner == u"RX")
                AppendGenrePiece(result, QStringLiteral("Remix"));
            else if (inner == u"CR")
                AppendGenrePiece(result, QStringLiteral("Cover"));
            else
                break;
        }
        pos = close + 1;
        textStart = pos;
    }

    const QString text = value.mid(textStart);
    if (!text.isEmpty()) {
        qsizetype firstNonSpace = 0;
        // Leading spaces are skipped only for the repeat check: "(17) rock" yields "Rock", while
        // "(17)Classic" appends "Classic".
        while (firstNonSpace < text.size() && text.at(firstNonSpace) == u' ')
            ++firstNonSpace;
        if (QStringView(text).mid(firstNonSpace).compare(result, Qt::CaseInsensitive) != 0)
            AppendGenrePiece(result, text);
    }
    return result;
}
