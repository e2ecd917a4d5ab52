#include "tags/BatchedReads.h"

#include "tags/ID3FileIO.h"

#include <cerrno>
#include <linux/aio_abi.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

struct TBatchedReads::TRequests {
    aio_context_t Context = 0;
    std::vector<iocb> Blocks;
    std::vector<iocb*> Pointers;
    std::vector<io_event> Events;

    explicit TRequests(int most)
        : Blocks(std::size_t(most)), Pointers(std::size_t(most)), Events(std::size_t(most)) {
        if (::syscall(SYS_io_setup, most, &Context) != 0)
            Context = 0;
    }

    ~TRequests() { Close(); }

    void Close() {
        if (Context != 0)
            ::syscall(SYS_io_destroy, Context);
        Context = 0;
    }

    // Asks for the reads without waiting; for each read asked for, what it got (bytes, or a
    // negated errno) goes to Done. Returns how many were asked for: those after a read the
    // kernel refused (a file system that cannot read without waiting) are not.
    qsizetype AskWithoutWaiting(std::span<TBatchedRead> reads) {
        const qsizetype count =
            std::min<qsizetype>(qsizetype(reads.size()), qsizetype(Blocks.size()));
        for (qsizetype i = 0; i < count; ++i) {
            const TBatchedRead& read = reads[std::size_t(i)];
            iocb& block = Blocks[std::size_t(i)];
            block = iocb{};
            block.aio_data = quint64(i);
            block.aio_lio_opcode = IOCB_CMD_PREAD;
            block.aio_fildes = quint32(read.Fd);
            block.aio_buf = quint64(reinterpret_cast<quintptr>(read.Data));
            block.aio_nbytes = quint64(read.Count);
            block.aio_offset = read.Offset;
            block.aio_rw_flags = RWF_NOWAIT;
            Pointers[std::size_t(i)] = &block;
        }
        long asked;
        do
            asked = ::syscall(SYS_io_submit, Context, long(count), Pointers.data());
        while (asked < 0 && errno == EINTR);
        if (asked <= 0)
            return 0;
        // Reads through the system's cache are carried out within the request, so their events
        // are there already; should they not come, the context is closed, which waits for every
        // read it still holds, and the reads are made again.
        long got = 0;
        while (got < asked) {
            const long n = ::syscall(SYS_io_getevents, Context, asked - got, asked - got,
                                     Events.data() + got, nullptr);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Close();
                return 0;
            }
            got += n;
        }
        for (long i = 0; i < got; ++i)
            reads[std::size_t(Events[std::size_t(i)].data)].Done = Events[std::size_t(i)].res;
        return asked;
    }
};

TBatchedReads::TBatchedReads(int most)
    : FRequests(std::make_unique<TRequests>(std::max(most, 1))) {}

TBatchedReads::~TBatchedReads() = default;

void TBatchedReads::Run(std::span<TBatchedRead> reads) {
    const qsizetype asked =
        reads.size() > 1 && FRequests->Context != 0 ? FRequests->AskWithoutWaiting(reads) : 0;
    for (qsizetype i = 0; i < qsizetype(reads.size()); ++i) {
        TBatchedRead& read = reads[std::size_t(i)];
        const qint64 done = i < asked ? ID3FileIO::ReadRest(read.Fd, read.Data, read.Count,
                                                            read.Offset, read.Done, read.Uncached)
                                      : ID3FileIO::ReadAt(read.Fd, read.Data, read.Count,
                                                          read.Offset, read.Uncached);
        read.Error = done < 0 ? errno : 0;
        read.Done = done;
    }
}
