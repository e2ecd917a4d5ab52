#pragma once

#include <QString>
#include <QtGlobal>

// How slow and how long a transfer may be. A server that keeps a connection open while it sends
// nothing, or a drip of a few bytes a second, would otherwise hold an update for hours.
struct TTransferLimits {
    // Less than this many bytes a second on average over RateWindowSeconds ends a transfer;
    // so does nothing at all for that long, the connection and the server's answer included.
    qint64 MinimumBytesPerSecond = 1024;
    int RateWindowSeconds = 30;
    // No transfer runs longer than this, however fast it is.
    int TotalSeconds = 600;

    // The defaults, with the rate window from the environment variable
    // VARNHOLM_TEST_HTTP_TIMEOUT when it names a number of seconds (tests make stalled servers
    // give up quickly).
    static TTransferLimits Defaults();
};

// Watches one transfer: given the time since it began and the bytes received so far, says
// whether it may go on. The rate is measured over whole windows one after the other.
class TTransferWatch {
public:
    enum class TVerdict { GoOn, Silent, TooSlow, TooLong };

    explicit TTransferWatch(const TTransferLimits& limits) : FLimits(limits) {}
    TVerdict Check(qint64 elapsedMs, qint64 received);
    // Why a transfer was ended, as a sentence; empty for GoOn.
    QString Reason(TVerdict verdict) const;

private:
    TTransferLimits FLimits;
    qint64 FWindowStartMs = 0;
    qint64 FWindowStartBytes = 0;
};
