/*
 * Cuts a string into pieces and joins pieces back, both through the public fields of a
 * TBreakApart. Both directions share the same separator case rule and the same rule for empty
 * pieces. Quoted mode cuts with a character scanner, plain mode with repeated searches, and
 * joining adds quotes only where a later cut needs them.
 */
#include "refdata/BreakApart.h"

#include <algorithm>

namespace {

const QChar Quote = u'"';

bool LettersOnly(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

Qt::CaseSensitivity TBreakApart::SeparatorCase() const {
    // A separator such as "and" also matches "AND", but "," or a tab is always matched exactly.
    return !CaseSensitive && LettersOnly(BreakString) ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

void TBreakApart::AddPiece(const QString& piece) {
    if (AllowEmptyString || !piece.isEmpty())
        Pieces.append(piece);
}

void TBreakApart::BreakApart() {
    Pieces.clear();
    // With no separator the whole string is one piece, so an empty string gives no pieces unless
    // AllowEmptyString is set.
    if (BreakString.isEmpty()) {
        AddPiece(BaseString);
        return;
    }
    const Qt::CaseSensitivity cs = SeparatorCase();
    if (DoubleQuoteMode) {
        BreakApartQuoted(cs);
        return;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype found = BaseString.indexOf(BreakString, start, cs);
        if (found < 0)
            break;
        AddPiece(BaseString.mid(start, found - start));
        start = found + BreakString.size();
    }
    // The text after the last separator is the last piece: "a,,b" cut at "," gives a and b, or a,
    // an empty piece and b with AllowEmptyString.
    AddPiece(BaseString.mid(start));
}

void TBreakApart::BreakApartQuoted(Qt::CaseSensitivity cs) {
    QString piece;
    bool quoted = false;
    const qsizetype n = BaseString.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = BaseString[i];
        if (c == Quote) {
            // Outside quotes a quote only switches quoting, so a quote in the middle of the text
            // also groups: ab"c,d" cut at "," gives the single piece abc,d.
            if (quoted && i + 1 < n && BaseString[i + 1] == Quote) {
                piece.append(Quote);
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else if (!quoted && QStringView(BaseString).mid(i).startsWith(BreakString, cs)) {
            AddPiece(piece);
            piece.clear();
            i += BreakString.size();
        } else {
            piece.append(c);
            ++i;
        }
    }
    // An unclosed quote runs to the end of the string.
    AddPiece(piece);
}

void TBreakApart::ReverseBreakApart() {
    const Qt::CaseSensitivity cs = SeparatorCase();
    QString joined;
    bool first = true;
    for (const QString& piece : std::as_const(Pieces)) {
        if (piece.isEmpty() && !AllowEmptyString)
            continue;
        if (!first)
            joined += BreakString;
        first = false;
        // Empty pieces are never quoted. A piece holding the separator in any case the cut would
        // match is quoted, so cutting the joined text gives the same pieces back.
        if (DoubleQuoteMode && (piece.contains(Quote) ||
                                (!BreakString.isEmpty() && piece.contains(BreakString, cs)))) {
            QString escaped = piece;
            escaped.replace(Quote, QStringLiteral("\"\""));
            joined += Quote + escaped + Quote;
        } else {
            joined += piece;
        }
    }
    BaseString = joined;
}

QStringList TBreakApart::Split(const QString& text, const QString& separator,
                               bool allowEmptyString) {
    TBreakApart splitter;
    splitter.BaseString = text;
    splitter.BreakString = separator;
    splitter.AllowEmptyString = allowEmptyString;
    splitter.BreakApart();
    return splitter.Pieces;
}

QString TBreakApart::Join(const QStringList& pieces, const QString& separator,
                          bool allowEmptyString) {
    TBreakApart joiner;
    joiner.Pieces = pieces;
    joiner.BreakString = separator;
    joiner.AllowEmptyString = allowEmptyString;
    joiner.ReverseBreakApart();
    return joiner.BaseString;
}
