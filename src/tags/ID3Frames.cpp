/*
 * Implements the lookups and removals of TID3Frames over its vector of owned frames. FindFirst and
 * FindNext store the index they found in FHint, so the IndexOf call in the next FindNext finds the
 * current frame without a search. Every removal resets FHint to 0. AutoCorrectAndRemoveDuplicates
 * corrects each frame, then drops later duplicates while keeping the list order.
 */
#include "tags/ID3Frames.h"

#include "support/Error.h"

#include <QSet>
#include <algorithm>
#include <array>

int TID3Frames::CountOf(TID3FrameID id) const {
    return int(std::count_if(FItems.begin(), FItems.end(),
                             [id](const auto& frame) { return frame->ID() == id; }));
}

TID3Frame& TID3Frames::FrameByID(TID3FrameID id) const {
    TID3Frame* frame = FindFirst(id);
    if (!frame)
        throw TError(QStringLiteral("Frame not found"));
    return *frame;
}

TID3Frame* TID3Frames::FindFirst(TID3FrameID id) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ID() == id) {
            FHint = i;
            return FItems[i].get();
        }
    return nullptr;
}

// A current frame that is not in this list ends the walk with nullptr instead of restarting it.
TID3Frame* TID3Frames::FindNext(TID3FrameID id, const TID3Frame* current) const {
    const qsizetype index = IndexOf(current);
    if (index < 0)
        return nullptr;
    for (size_t i = size_t(index) + 1; i < FItems.size(); ++i)
        if (FItems[i]->ID() == id) {
            FHint = i;
            return FItems[i].get();
        }
    return nullptr;
}

// The hint is trusted only when it is in range and points at this very frame. Otherwise a linear
// search gives the index, or -1.
qsizetype TID3Frames::IndexOf(const TID3Frame* frame) const {
    if (FHint < FItems.size() && FItems[FHint].get() == frame)
        return qsizetype(FHint);
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [frame](const auto& item) { return item.get() == frame; });
    return it == FItems.end() ? -1 : it - FItems.begin();
}

TID3Frame* TID3Frames::Add(std::unique_ptr<TID3Frame> frame) {
    FItems.push_back(std::move(frame));
    return FItems.back().get();
}

void TID3Frames::Remove(const TID3Frame* frame) {
    const qsizetype index = IndexOf(frame);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
    // Indices behind an erased frame shift. IndexOf re-checks the hint anyway, so a stale one
    // would only cost a search.
    FHint = 0;
}

template <class Pred> void TID3Frames::RemoveIf(Pred pred) {
    // std::remove_if keeps the survivors in their order, so the first frame of each key stays
    // first.
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(),
                                [&pred](const auto& frame) { return pred(*frame); }),
                 FItems.end());
    FHint = 0;
}

void TID3Frames::RemoveAllByID(TID3FrameID id) {
    RemoveIf([id](const TID3Frame& frame) { return frame.ID() == id; });
}

void TID3Frames::RemoveEmptyFrames() {
    RemoveIf([](const TID3Frame& frame) { return frame.IsEmpty(); });
}

void TID3Frames::AutoCorrectAndRemoveDuplicates(TID3Version version) {
    for (const auto& frame : FItems)
        frame->AutoCorrect(version);
    // A frame duplicates an earlier one with the same identifier and key; keeping the first of
    // each in one pass gives what deleting later duplicates from the end would. Most tags hold
    // each identifier once: only the frames of a repeated one need their keys compared.
    std::array<quint16, fiFrameIDCount> counts{};
    // Counts stop at 2, since only "more than once" matters, and the cap keeps quint16 from
    // overflowing. For example, one TIT2 gives 1, while three COMM frames give 2.
    for (const auto& frame : FItems)
        if (frame->ID() < fiFrameIDCount && counts[frame->ID()] < 2)
            ++counts[frame->ID()];
    QSet<QPair<int, QString>> seen;
    RemoveIf([&seen, &counts](const TID3Frame& frame) {
        if (frame.ID() < fiFrameIDCount && counts[frame.ID()] < 2)
            return false;
        const std::optional<QString> key = frame.DuplicateKey();
        // A missing key means the frame may repeat freely, so it is never removed.
        if (!key)
            return false;
        const QPair<int, QString> identity(int(frame.ID()), *key);
        // Frames are visited in list order, so the first (ID, key) pair is inserted and each later
        // match is dropped.
        if (seen.contains(identity))
            return true;
        seen.insert(identity);
        return false;
    });
}

void TID3Frames::Clear() {
    FItems.clear();
    FHint = 0;
}
