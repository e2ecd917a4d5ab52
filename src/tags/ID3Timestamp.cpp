/*
 * Converts between recording time text, yyyy-MM-ddTHH:mm:ss, and UTC QDateTime values. Parsing
 * walks the text position by position, counts how many parts it completed as the precision, and
 * returns the zero date when the text gives no real date. Formatting writes only the parts a
 * precision asks for.
 */
#include "tags/ID3Timestamp.h"

#include <array>

QDateTime ID3ZeroDate() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

QDateTime ParseID3Timestamp(const QString& text, TID3TimestampPrecision* precision) {
    // A part is taken when the parser reaches its end position (1-based); the separators at
    // those positions are not checked.
    constexpr std::array<int, 6> EndPositions{5, 8, 11, 14, 17, 20};
    // Defaults for parts never reached: month and day 1, time 0.
    std::array<int, 6> parts{0, 1, 1, 0, 0, 0};
    size_t part = 0;
    int value = 0;
    const int length = int(qMin<qsizetype>(text.size(), 19));
    for (int position = 1; position <= 20 && part < EndPositions.size(); ++position) {
        if (position == EndPositions[part]) {
            parts[part++] = value;
            value = 0;
            // A part ending at the text's end is still stored: for "2004", position 5 stores year
            // 2004, then the loop stops.
            if (position > length)
                break;
            continue;
        }
        // A part cut short is dropped: "2004-0" stops at position 7, leaving month 1 and precision
        // Year.
        if (position > length)
            break;
        const QChar c = text[position - 1];
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (precision)
        *precision = TID3TimestampPrecision(qMax<size_t>(part, 1));
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(parts[3], parts[4], parts[5]);
    if (parts[0] < 1 || !date.isValid() || !time.isValid())
        return ID3ZeroDate();
    return QDateTime(date, time, Qt::UTC);
}

QString FormatID3Timestamp(const QDateTime& dateTime,
                           std::optional<TID3TimestampPrecision> precision) {
    using P = TID3TimestampPrecision;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    if (!precision)
        precision =
            time.isValid() && (time.hour() || time.minute() || time.second()) ? P::Second : P::Day;
    const auto two = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    QString text = QStringLiteral("%1").arg(qBound(0, date.year(), 9999), 4, 10, QLatin1Char('0'));
    const std::array<std::pair<char16_t, int>, 5> parts{{{u'-', date.month()},
                                                         {u'-', date.day()},
                                                         {u'T', time.hour()},
                                                         {u':', time.minute()},
                                                         {u':', time.second()}}};
    // Precision N writes the year and N-1 separator pairs; Minute (5) gives "2004-05-06T07:08".
    for (int i = 0; i < int(*precision) - 1; ++i)
        text += parts[size_t(i)].first + two(parts[size_t(i)].second);
    return text;
}
