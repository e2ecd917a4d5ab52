/*
 * Formats a download's speed and times from whole elapsed seconds and received bytes; Tick limits
 * this to once per new second unless forced.
 */
#include "app/TransferView.h"

#include "net/TransferText.h"

#include <algorithm>

void TTransferView::ShowTimes(qint64 seconds, qint64 position, qint64 maximum) {
    Speed = seconds == 0 ? QStringLiteral("0 KB/sec")
                         : TransferText::SizeText(position / seconds) + QStringLiteral("/sec");
    ElapsedTime = TransferText::Duration(seconds);
    // Integer arithmetic: 10 seconds with 2,000,000 of 5,000,000 bytes gives 10 × 3,000,000 /
    // 2,000,000 = 15 seconds left; at position 0 the remaining time keeps its last value.
    if (position > 0)
        RemainingTime =
            TransferText::Duration(seconds * std::max<qint64>(maximum - position, 0) / position);
}

void TTransferView::StartClock() {
    FClock.start();
    FLastTick = 0;
}

bool TTransferView::Tick(qint64 position, qint64 maximum, bool force) {
    const qint64 seconds = FClock.elapsed() / 1000;
    if (!force && seconds == FLastTick)
        return false;
    FLastTick = seconds;
    ShowTimes(seconds, position, maximum);
    return true;
}
