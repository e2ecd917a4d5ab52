/*
 * Formats byte counts, percentages, durations and long texts for progress windows; each function
 * stands alone, and Transfer combines SizeText and Percentage.
 */
#include "net/TransferText.h"

#include <QLocale>

namespace TransferText {

QString SizeText(qint64 bytes) {
    if (bytes <= 0)
        return QStringLiteral("0 KB");
    if (bytes < 1024)
        return QStringLiteral("1 KB");
    return QLocale().toString(bytes / 1024) + QStringLiteral(" KB");
}

qint64 Percentage(qint64 received, qint64 expected) {
    if (expected <= 0)
        return 0;
    const qint64 scaled = received * 100;
    qint64 quotient = scaled / expected;
    const qint64 twiceRemainder = 2 * (scaled % expected);
    // Rounds half to even: 1 of 8 is 12.5 and stays 12, while 3 of 8 is 37.5 and becomes 38.
    if (twiceRemainder > expected || (twiceRemainder == expected && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

QString Transfer(qint64 received, qint64 expected) {
    return SizeText(received) + QStringLiteral(" of ") + SizeText(expected) + QStringLiteral(" (") +
           QString::number(Percentage(received, expected)) + QStringLiteral("%)");
}

QString Seconds(qint64 seconds) {
    return QLocale().toString(seconds) +
           (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

QString Duration(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    // 3725 seconds gives 01:02:05, and a negative count shows 00:00:00.
    return two(seconds / 3600) + u':' + two(seconds / 60 % 60) + u':' + two(seconds % 60);
}

QString ShortenedInTheMiddle(const QString& text, int maxLength) {
    if (text.size() <= maxLength || maxLength < 5)
        return text;
    // The ellipsis takes three characters and the tail gets the odd one, so 20 characters cut to
    // 10 keep 3 at the start and 4 at the end. Below 5 the text comes back whole.
    const int kept = maxLength - 3;
    const int head = kept / 2;
    return text.left(head) + QStringLiteral("...") + text.right(kept - head);
}

} // namespace TransferText
