/*
 * Orders table cell texts by reading each one as a date or time, a number, an IPv4 address and a
 * collation key, and comparing by the first reading that both sides have. TCellFormats, built from
 * a locale, supplies the separators, date field order, two-digit year window and morning/afternoon
 * texts; TScanner walks a text for the date and time readers. Dates count days from 1899-12-30 in
 * milliseconds and times count milliseconds since midnight, so a date with a time compares as one
 * number. TCellComparer keeps the formats and a case-insensitive collator, so a key can be built
 * once and compared many times.
 */
#include "app/CellCompare.h"

#include <QDate>
#include <algorithm>

namespace {

// 86,400,000 milliseconds in a day.
constexpr qint64 MsPerDay = 24 * 60 * 60 * 1000;

// A locale format without its quoted literal parts.
QString FormatFields(const QString& format) {
    QString fields;
    bool quoted = false;
    for (QChar c : format) {
        // Each quote toggles literal mode, so "dd 'de' MMMM" keeps "dd  MMMM".
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted)
            fields.append(c);
    }
    return fields;
}

// The first separator character of a locale format, skipping its letters and blanks. A format
// whose fields only blanks divide ("d MMM yyyy") names its month, which no cell reading
// handles, so the usual separator stands in.
QChar FormatSeparator(const QString& format, QChar fallback) {
    for (QChar c : FormatFields(format))
        if (!c.isLetter() && !c.isSpace())
            return c;
    return fallback;
}

// The three fields are ordered by where each first appears: "yyyy-MM-dd" gives Y, M, D. A format
// that lacks any of them gives D, M, Y.
std::array<char, 3> DateOrderOf(const QString& format) {
    const QString fields = FormatFields(format);
    const qsizetype day = fields.indexOf(u'd');
    const qsizetype month = fields.indexOf(u'M');
    const qsizetype year = fields.indexOf(u'y');
    if (day < 0 || month < 0 || year < 0)
        return {'D', 'M', 'Y'};
    std::array<std::pair<qsizetype, char>, 3> order = {{{day, 'D'}, {month, 'M'}, {year, 'Y'}}};
    std::sort(order.begin(), order.end());
    return {order[0].second, order[1].second, order[2].second};
}

// A cursor over a cell text for the date and time readers.
class TScanner {
public:
    explicit TScanner(QStringView text) : FText(text) {}

    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }
    bool AtEndAfterBlanks() {
        SkipBlanks();
        return FPos == FText.size();
    }
    bool Char(QChar c) {
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool Text(const QString& t) {
        if (t.isEmpty() || !FText.mid(FPos).startsWith(t, Qt::CaseInsensitive))
            return false;
        FPos += t.size();
        return true;
    }
    // At most nine digits, so that the value always fits.
    bool Number(int& value, int& digits) {
        value = 0;
        digits = 0;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            // A tenth digit fails the read rather than overflowing the int.
            if (++digits > 9)
                return false;
            value = value * 10 + (FText[FPos].unicode() - u'0');
            ++FPos;
        }
        return digits > 0;
    }

private:
    QStringView FText;
    qsizetype FPos = 0;
};

// Days since 1899-12-30 of a numeric short date in the locale's field order.
std::optional<qint64> ScanDate(TScanner& s, const TCellFormats& f) {
    int values[3];
    int digits[3];
    for (int i = 0; i < 3; ++i) {
        s.SkipBlanks();
        if (i > 0) {
            if (!s.Char(f.DateSeparator))
                return std::nullopt;
            s.SkipBlanks(); // "1. 2. 2023" in locales that write a blank after the dot
        }
        if (!s.Number(values[i], digits[i]))
            return std::nullopt;
    }
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        switch (f.DateOrder[i]) {
        case 'D':
            day = values[i];
            break;
        case 'M':
            month = values[i];
            break;
        default:
            year = values[i];
            yearDigits = digits[i];
        }
    }
    // One- and two-digit years fall in the hundred years from the base. With a base of 1975, "23"
    // gives 1923, which is below the base and so becomes 2023; "80" gives 1980.
    if (yearDigits <= 2) {
        year += f.TwoDigitYearBase / 100 * 100;
        if (year < f.TwoDigitYearBase)
            year += 100;
    }
    const QDate date(year, month, day);
    // QDate rejects impossible days such as 30 February; the year range is checked separately.
    if (year < 1 || year > 9999 || !date.isValid())
        return std::nullopt;
    // 1899-12-30 is day 0, so 1900-01-01 gives 2.
    return QDate(1899, 12, 30).daysTo(date);
}

// -1 when no morning or afternoon designator follows, else the hours it adds.
int ScanAmPm(TScanner& s, const TCellFormats& f) {
    // The locale's texts are tried first, then the English ones, all without regard to case.
    if (s.Text(f.AmText) || s.Text(QStringLiteral("AM")))
        return 0;
    if (s.Text(f.PmText) || s.Text(QStringLiteral("PM")))
        return 12;
    return -1;
}

// Milliseconds since midnight of "h:mm[:ss[.zzz]]", with an optional designator before or after.
std::optional<qint64> ScanTime(TScanner& s, const TCellFormats& f) {
    s.SkipBlanks();
    int baseHour = ScanAmPm(s, f);
    s.SkipBlanks();
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    if (!s.Number(hour, digits))
        return std::nullopt;
    if (s.Char(f.TimeSeparator)) {
        if (!s.Number(minute, digits))
            return std::nullopt;
        if (s.Char(f.TimeSeparator)) {
            if (!s.Number(second, digits))
                return std::nullopt;
            if (s.Text(f.DecimalSeparator)) {
                int fraction = 0;
                if (!s.Number(fraction, digits))
                    return std::nullopt;
                // The fraction is scaled to three digits: ".5" gives 500 and ".1234" gives 123.
                for (; digits > 3; --digits)
                    fraction /= 10;
                for (; digits < 3; ++digits)
                    fraction *= 10;
                msec = fraction;
            }
        }
    }
    s.SkipBlanks();
    if (baseHour < 0)
        baseHour = ScanAmPm(s, f);
    if (baseHour >= 0) {
        if (hour > 12)
            return std::nullopt;
        // On a 12-hour clock, "12:30 AM" gives hour 0, "12 PM" gives 12 and "1 PM" gives 13; any
        // hour above 12 was rejected just before.
        hour = hour % 12 + baseHour;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return ((hour * 60 + minute) * 60 + second) * qint64(1000) + msec;
}

enum class TDateKind { None, DateTime, Date, Time };

// Which reading the separators call for: a text with two date separators and one or two
// time separators is a date with a time, and so on.
TDateKind DateKindOf(const QString& text, const TCellFormats& f) {
    const qsizetype dates = text.count(f.DateSeparator);
    const qsizetype times = text.count(f.TimeSeparator);
    const qsizetype length = text.size();
    const bool hasTime = times == 1 || times == 2;
    // For example, "31/12/2023 23:59:59" has 19 characters, two date separators and two time
    // separators, so it is read as a date with a time.
    if (hasTime && dates == 2 && length < 23)
        return TDateKind::DateTime;
    if (dates == 2 && length <= 10)
        return TDateKind::Date;
    if (hasTime && length < 12)
        return TDateKind::Time;
    return TDateKind::None;
}

std::optional<qint64> ScanTimeOnly(const QString& text, const TCellFormats& f) {
    TScanner s(text);
    const auto time = ScanTime(s, f);
    return time && s.AtEndAfterBlanks() ? time : std::nullopt;
}

std::optional<qint64> ScanDateOnly(const QString& text, const TCellFormats& f) {
    TScanner s(text);
    const auto days = ScanDate(s, f);
    return days && s.AtEndAfterBlanks() ? std::optional(*days * MsPerDay) : std::nullopt;
}

// A date, optionally followed by a time; failing that, a time alone.
std::optional<qint64> ScanDateTime(const QString& text, const TCellFormats& f) {
    TScanner s(text);
    // If the date fails, or what follows it is not a time, the whole text is read again as a time
    // alone.
    if (const auto days = ScanDate(s, f)) {
        if (s.AtEndAfterBlanks())
            return *days * MsPerDay;
        const auto time = ScanTime(s, f);
        if (time && s.AtEndAfterBlanks())
            return *days * MsPerDay + *time;
    }
    return ScanTimeOnly(text, f);
}

// Optional sign, digits, an optional "." fraction, an optional exponent; leading blanks.
bool IsRealNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digitsFrom = [&](qsizetype& pos) {
        const qsizetype start = pos;
        while (pos < n && text[pos] >= u'0' && text[pos] <= u'9')
            ++pos;
        return pos - start;
    };
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype mantissa = digitsFrom(i);
    // A mantissa needs a digit on at least one side of the dot: ".5" and "5." pass, "." fails.
    if (i < n && text[i] == u'.') {
        ++i;
        mantissa += digitsFrom(i);
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (digitsFrom(i) == 0)
            return false;
    }
    // Trailing blanks or any other character make it fail.
    return i == n;
}

std::optional<double> ReadRealNumber(const QString& text) {
    if (!IsRealNumber(text))
        return std::nullopt;
    // The syntax is checked above; out of range reads as an infinity or zero, which still
    // orders correctly.
    return QLocale::c().toDouble(text.trimmed());
}

int Sign(qint64 v) {
    return (v > 0) - (v < 0);
}
int Sign(double a, double b) {
    return (a > b) - (a < b);
}

} // namespace

TCellFormats TCellFormats::FromLocale(const QLocale& locale) {
    TCellFormats f;
    const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    f.DateSeparator = FormatSeparator(dateFormat, u'/');
    f.TimeSeparator = FormatSeparator(locale.timeFormat(QLocale::ShortFormat), u':');
    f.DateOrder = DateOrderOf(dateFormat);
    // Years written with two digits fall within fifty years either side of the current year.
    f.TwoDigitYearBase = QDate::currentDate().year() - 50;
    f.DecimalSeparator = locale.decimalPoint();
    f.ThousandSeparator = locale.groupSeparator();
    f.AmText = locale.amText();
    f.PmText = locale.pmText();
    return f;
}

std::optional<qint64> ReadCellDateTime(const QString& text, const TCellFormats& formats) {
    const TDateKind kind = DateKindOf(text, formats);
    if (kind == TDateKind::None)
        return std::nullopt;
    const auto value = kind == TDateKind::DateTime ? ScanDateTime(text, formats)
                       : kind == TDateKind::Date   ? ScanDateOnly(text, formats)
                                                   : ScanTimeOnly(text, formats);
    // A zero value, such as midnight alone or the day 1899-12-30, is not treated as a date, and
    // the text is tried as a number or as text instead.
    if (!value || *value == 0)
        return std::nullopt;
    return value;
}

std::optional<double> ReadCellNumber(const QString& text, const TCellFormats& formats) {
    if (const auto value = ReadRealNumber(text))
        return value;
    // The C reading is tried first, so "1.234" reads as 1.234 even where "." groups thousands.
    // "1.234,5" fails that reading; with "." as the group and "," as the decimal separator, it
    // becomes "1234.5".
    QString local = text;
    if (!formats.ThousandSeparator.isEmpty())
        local.remove(formats.ThousandSeparator);
    if (!formats.DecimalSeparator.isEmpty())
        local.replace(formats.DecimalSeparator, QStringLiteral("."));
    return ReadRealNumber(local);
}

TIPv4Key ReadCellIPv4(const QString& text) {
    // Only texts of 7 to 15 characters with exactly three dots and nothing but digits and dots are
    // read.
    if (text.size() < 7 || text.size() > 15 || text.count(u'.') != 3)
        return {};
    for (QChar c : text)
        if (c != u'.' && (c < u'0' || c > u'9'))
            return {};
    qint64 key = 0;
    int group = 0;
    for (QStringView part : QStringView(text).split(u'.')) {
        if (part.isEmpty())
            return {TIPv4Reading::ConversionError, 0};
        // At most 15 characters in all, so a group has at most 9 digits.
        const qint64 value = part.toLongLong();
        if (group < 3 && value > 255)
            return {};
        key = key * 1000 + value;
        ++group;
    }
    // An all-zero address is not read as an address.
    if (key == 0)
        return {};
    return {TIPv4Reading::Address, key};
}

TCellComparer::TCellComparer(const QLocale& locale)
    : TCellComparer(locale, TCellFormats::FromLocale(locale)) {}

TCellComparer::TCellComparer(const QLocale& locale, const TCellFormats& formats)
    : FFormats(formats), FCollator(locale) {
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
}

TCellSortKey TCellComparer::Key(const QString& text) const {
    return {ReadCellDateTime(text, FFormats), ReadCellNumber(text, FFormats), ReadCellIPv4(text),
            FCollator.sortKey(text)};
}

int TCellComparer::Compare(const TCellSortKey& a, const TCellSortKey& b) const {
    // Readings are tried in a fixed order: date or time, then number, then address, then collation
    // text; the first reading both sides have decides.
    if (a.DateTime && b.DateTime)
        return Sign(*a.DateTime - *b.DateTime);
    if (a.Number && b.Number)
        return Sign(*a.Number, *b.Number);
    if (a.IPv4.Reading == TIPv4Reading::ConversionError ||
        b.IPv4.Reading == TIPv4Reading::ConversionError)
        return 0;
    if (a.IPv4.Reading == TIPv4Reading::Address && b.IPv4.Reading == TIPv4Reading::Address)
        return Sign(a.IPv4.Key - b.IPv4.Key);
    // The collator's key comparison is clamped to -1, 0 or 1.
    return std::clamp(a.Text.compare(b.Text), -1, 1);
}

int TCellComparer::Compare(const QString& a, const QString& b) const {
    return Compare(Key(a), Key(b));
}

int CompareCells(const QString& A, const QString& B, const QLocale& locale) {
    // A comparer is built for each call; sorting many cells with one TCellComparer and keys from
    // Key avoids reading the same texts again.
    return TCellComparer(locale).Compare(A, B);
}
