/*
 * Sets limits on a transfer and judges a running transfer against them. Defaults lets a test
 * environment variable shorten the rate window. A TTransferWatch is then given the elapsed time
 * and the byte count again and again, and any verdict other than GoOn means the transfer must
 * stop. Reason turns that verdict into a sentence for the user.
 */
#include "net/TransferLimits.h"

#include "net/TransferText.h"

#include <QLocale>

TTransferLimits TTransferLimits::Defaults() {
    TTransferLimits limits;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VARNHOLM_TEST_HTTP_TIMEOUT", &ok);
    // A missing, non-numeric, zero or negative value leaves the built-in 30-second window.
    if (ok && seconds > 0)
        limits.RateWindowSeconds = seconds;
    return limits;
}

TTransferWatch::TVerdict TTransferWatch::Check(qint64 elapsedMs, qint64 received) {
    // The total cap is checked first, so TooLong wins even for a transfer that is fast enough.
    if (elapsedMs >= qint64(FLimits.TotalSeconds) * 1000)
        return TVerdict::TooLong;
    const qint64 windowMs = qint64(FLimits.RateWindowSeconds) * 1000;
    if (elapsedMs - FWindowStartMs < windowMs)
        return TVerdict::GoOn;
    const qint64 inWindow = received - FWindowStartBytes;
    if (inWindow <= 0)
        return TVerdict::Silent;
    // With the defaults each 30-second window needs 1024 * 30 = 30,720 new bytes, so 20,000 gives
    // TooSlow. Only a window that passes moves its start to now.
    if (inWindow < FLimits.MinimumBytesPerSecond * FLimits.RateWindowSeconds)
        return TVerdict::TooSlow;
    FWindowStartMs = elapsedMs;
    FWindowStartBytes = received;
    return TVerdict::GoOn;
}

QString TTransferWatch::Reason(TVerdict verdict) const {
    const QString window = TransferText::Seconds(FLimits.RateWindowSeconds);
    switch (verdict) {
    case TVerdict::GoOn:
        break;
    case TVerdict::Silent:
        return QStringLiteral("The server sent nothing for %1.").arg(window);
    case TVerdict::TooSlow: {
        const qint64 rate = FLimits.MinimumBytesPerSecond;
        const QString rateText = rate % 1024 == 0
                                     ? QLocale().toString(rate / 1024) + QStringLiteral(" KB/sec")
                                     : QLocale().toString(rate) + QStringLiteral(" bytes/sec");
        return QStringLiteral("The server sent less than %1 for %2.").arg(rateText, window);
    }
    case TVerdict::TooLong:
        return QStringLiteral("The transfer did not end within %1.")
            .arg(TransferText::Seconds(FLimits.TotalSeconds));
    }
    return {};
}
