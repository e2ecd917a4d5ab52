#include "tags/BatchedReads.h"

#include "tags/ID3FileIO.h"

#include <algorithm>
#include <cerrno>
#include <linux/aio_abi.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// A context of the kernel for at most Most requests at a time.
struct TContext {
    aio_context_t Id = 0;
    int Most = 0;
};

// The contexts are kept for the process once made: destroying one waits for a grace period of
// the kernel, and every browse ends its readers. A context is handed back only with no request
// left in it.
class TContextPool {
public:
    // A context for at least most requests; Id 0 when the system gives none.
    TContext Take(int most) {
        {
            const std::lock_guard lock(FMutex);
            const auto kept = std::find_if(FFree.begin(), FFree.end(),
                                           [most](const TContext& c) { return c.Most >= most; });
            if (kept != FFree.end()) {
                const TContext context = *kept;
                FFree.erase(kept);
                return context;
            }
        }
        TContext context{0, most};
        if (::syscall(SYS_io_setup, most, &context.Id) != 0)
            context.Id = 0;
        return context;
    }

    void Give(const TContext& context) {
        const std::lock_guard lock(FMutex);
        FFree.push_back(context);
    }

private:
    std::mutex FMutex;
    std::vector<TContext> FFree;
};

TContextPool& Contexts() {
    static TContextPool pool;
    return pool;
}

} // namespace

struct TBatchedReads::TRequests {
    const int Most;
    TContext Context;
    bool Refused = false; // the system gave no context, or one failed
    std::vector<iocb> Blocks;
    std::vector<iocb*> Pointers;
    std::vector<io_event> Events;

    explicit TRequests(int most)
        : Most(most), Blocks(std::size_t(most)), Pointers(std::size_t(most)),
          Events(std::size_t(most)) {}

    ~TRequests() {
        if (Context.Id != 0)
            Contexts().Give(Context);
    }

    // Whether requests can be made, taking a context at the first time.
    bool Ready() {
        if (Context.Id == 0 && !Refused) {
            Context = Contexts().Take(Most);
            Refused = Context.Id == 0;
        }
        return Context.Id != 0;
    }

    // After a failure to collect the requests' events: the context is destroyed, which waits
    // for any request it still holds, and not used again.
    void Close() {
        ::syscall(SYS_io_destroy, Context.Id);
        Context.Id = 0;
        Refused = true;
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
            asked = ::syscall(SYS_io_submit, Context.Id, long(count), Pointers.data());
        while (asked < 0 && errno == EINTR);
        if (asked <= 0)
            return 0;
        // Reads through the system's cache are carried out within the request, so their events
        // are there already; should they not come, the context is closed, which waits for every
        // read it still holds, and the reads are made again.
        long got = 0;
        while (got < asked) {
            const long n = ::syscall(SYS_io_getevents, Context.Id, asked - got, asked - got,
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

void TBatchedReads::Run(std::span<TBatchedRead> reads, bool together) {
    const qsizetype asked = together && reads.size() > 1 && FRequests->Ready()
                                ? FRequests->AskWithoutWaiting(reads)
                                : 0;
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
