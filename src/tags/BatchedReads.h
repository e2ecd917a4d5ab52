#pragma once

#include <QtGlobal>
#include <memory>
#include <span>

// One read of a batch: Count bytes of the open file Fd at Offset into Data.
struct TBatchedRead {
    int Fd = -1;
    char* Data = nullptr;
    qint64 Count = 0;
    qint64 Offset = 0;
    // Set by TBatchedReads::Run: the bytes read (fewer at the end of the file), or -1 with the
    // reason in Error; and whether they had to come from the storage, as ID3FileIO::ReadAt tells.
    qint64 Done = 0;
    int Error = 0;
    bool Uncached = false;
};

// Carries out many small reads of different files, and lets the storage see them together.
// Asked to, every read is first asked for without waiting, all of them in one request (the
// kernel's asynchronous I/O with RWF_NOWAIT): those the system's cache holds are done at once;
// for the others the kernel starts reading ahead, all within that one request, so that reads of
// neighbouring blocks (the small files of one folder) reach the disk as one and the rest are in
// flight together. A plain read then finishes each of those, waiting for the bytes already on
// their way. Otherwise, or where the system offers no such request or refuses it for a file,
// the reads are plain ones, one after the other.
//
// The kernel's context for those requests is made at the first Run that asks for them and kept
// for the process: a process that made one waits for a grace period of the kernel (tens of
// milliseconds) when it ends, so they are worth it only for files that come from the storage.
class TBatchedReads {
public:
    // most: the most reads one Run takes together (more are read one after the other).
    explicit TBatchedReads(int most);
    ~TBatchedReads();
    TBatchedReads(const TBatchedReads&) = delete;
    TBatchedReads& operator=(const TBatchedReads&) = delete;

    // together: the reads in one request as above (when there are several).
    void Run(std::span<TBatchedRead> reads, bool together);

private:
    struct TRequests;
    std::unique_ptr<TRequests> FRequests;
};
