#include "tags/ID3FileEnds.h"

#include "tags/ID3FileIO.h"
#include "tags/ID3v1Tag.h"
#include "tags/ID3v2Header.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Most tags without a picture fit, so header and tag usually come in one read.
constexpr qint64 FirstReadSize = 4096;

qint64 Nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

TFileIdentity IdentityOf(const struct stat& st) {
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim)};
}

// The last 128 bytes of the open file of size bytes (at least 128) into last; false when they
// could not all be read.
bool ReadLast(int fd, qint64 size, QByteArray& last) {
    last.resize(TID3v1Tag::TagSize);
    return ID3FileIO::ReadAt(fd, last.data(), TID3v1Tag::TagSize, size - TID3v1Tag::TagSize) ==
           TID3v1Tag::TagSize;
}

} // namespace

std::optional<TFileIdentity> FileIdentityOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return IdentityOf(st);
}

std::optional<TID3FileEnds> ID3FileEndsOf(int fd, const QByteArray& start, QByteArrayView last) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const qint64 size = qint64(st.st_size);
    if (start.size() > size ||
        (size >= TID3v1Tag::TagSize && size - TID3v1Tag::TagSize < start.size()))
        return std::nullopt;
    TID3FileEnds ends;
    ends.Opened = true;
    ends.FileSize = size;
    ends.Identity = IdentityOf(st);
    ends.Start = start;
    if (size < TID3v1Tag::TagSize)
        return ends;
    if (last.size() == TID3v1Tag::TagSize) {
        ends.Last = last.toByteArray();
        return ends;
    }
    if (!ReadLast(fd, size, ends.Last))
        return std::nullopt;
    return ends;
}

namespace {

// Opens the file at path for ReadID3FileEnds and looks it up: ends tell its identity and size
// when it is a regular file (Opened), else the reason in ErrorCode.
ID3FileIO::TFile OpenEnds(const QString& path, TID3FileEnds& ends) {
    using ID3FileIO::TFile;
    TFile file = TFile::OpenForReading(path);
    struct stat st {};
    if (!file.IsOpen() || ::fstat(file.Fd(), &st) != 0) {
        ends.ErrorCode = errno;
        return TFile();
    }
    if (!S_ISREG(st.st_mode)) {
        ends.ErrorCode = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return TFile();
    }
    ends.Opened = true;
    ends.Identity = IdentityOf(st);
    ends.FileSize = qint64(st.st_size);
    return file;
}

// How many bytes the first read of a file of this size asks for.
qint64 FirstReadCount(qint64 fileSize) {
    return std::min(fileSize, FirstReadSize);
}

// Whether the last 128 bytes of a file of this size lie beyond its first read.
bool LastBeyondFirstRead(qint64 fileSize) {
    return fileSize > FirstReadSize && fileSize >= TID3v1Tag::TagSize;
}

// Reads the rest of the ends of the open file fd once its first read got have bytes (below zero:
// it failed, with errno as it left it) into first. last: the file's last 128 bytes when they were
// read along with the first ones (their read may have failed: fewer bytes), else nothing.
void FinishEnds(int fd, TID3FileEnds& ends, const char* first, qint64 have,
                std::optional<QByteArrayView> last, QByteArray* buffer) {
    using ID3FileIO::ReadAt;
    if (have < 0) {
        // Reading failed after opening: the callers see it as an empty file.
        ends.ErrorCode = errno;
        return;
    }
    const qint64 size = ends.FileSize;
    const QByteArrayView firstBytes(first, qsizetype(have));
    const bool wholeFile = have == size;
    if (wholeFile && size >= TID3v1Tag::TagSize)
        ends.Last = firstBytes.last(TID3v1Tag::TagSize).toByteArray();
    qint64 wanted = std::min<qint64>(have, ID3v2HeaderSize);
    if (const std::optional<TID3v2Header> header = ParseID3v2Header(firstBytes))
        wanted = std::min<qint64>(size, ID3v2HeaderSize + qint64(header->Size));
    QByteArray& start = buffer ? *buffer : ends.Start;
    if (wanted <= have && !buffer) {
        start = firstBytes.first(qsizetype(wanted)).toByteArray();
    } else {
        start.resize(qsizetype(wanted));
        const qint64 inFirst = std::min(have, wanted);
        std::memcpy(start.data(), first, std::size_t(inFirst));
        const qint64 more =
            wanted > have ? ReadAt(fd, start.data() + have, wanted - have, have) : 0;
        start.truncate(qsizetype(inFirst + std::max<qint64>(more, 0)));
    }
    if (buffer)
        ends.Start = *buffer;

    if (wholeFile || size < TID3v1Tag::TagSize)
        return;
    if (last)
        ends.Last = last->size() == TID3v1Tag::TagSize ? last->toByteArray() : QByteArray();
    else if (!ReadLast(fd, size, ends.Last))
        ends.Last.clear();
}

} // namespace

TID3FileEnds ReadID3FileEnds(const QString& path, QByteArray* buffer) {
    TID3FileEnds ends;
    const ID3FileIO::TFile file = OpenEnds(path, ends);
    if (!ends.Opened)
        return ends;
    // The first read goes to the stack; the tag bytes are then held in one array of their own
    // size (the reader keeps many of them), or in the caller's buffer. Nothing is allocated
    // beyond the file's size, whatever a header declares.
    char first[FirstReadSize];
    const qint64 have =
        ID3FileIO::ReadAt(file.Fd(), first, FirstReadCount(ends.FileSize), 0, ends.Uncached);
    FinishEnds(file.Fd(), ends, first, have, std::nullopt, buffer);
    return ends;
}

struct TID3FileEndsBatch::TFileRead {
    QString Path;
    ID3FileIO::TFile File;
    TID3FileEnds Ends;
    std::array<char, FirstReadSize> First;
    std::array<char, TID3v1Tag::TagSize> Last;
    qsizetype FirstRead = -1; // its reads in FRequests, -1 when none
    qsizetype LastRead = -1;
};

TID3FileEndsBatch::TID3FileEndsBatch(int most)
    : FMost(std::max(most, 1)), FFiles(std::size_t(FMost)), FReads(2 * FMost) {
    FRequests.reserve(std::size_t(2 * FMost));
    FOrder.reserve(std::size_t(FMost));
}

TID3FileEndsBatch::~TID3FileEndsBatch() = default;

void TID3FileEndsBatch::Read(std::span<const QString> paths, bool together) {
    Q_ASSERT(qsizetype(paths.size()) <= FMost);
    FCount = qsizetype(paths.size());
    FOrder.clear();
    for (qsizetype i = 0; i < FCount; ++i) {
        TFileRead& file = FFiles[std::size_t(i)];
        file.Path = paths[std::size_t(i)];
        file.Ends = TID3FileEnds();
        file.File = OpenEnds(file.Path, file.Ends);
        file.FirstRead = file.LastRead = -1;
        if (file.Ends.Opened)
            FOrder.push_back(i);
    }
    // Asked for in the order of the files' inodes, which is mostly the order of their blocks on
    // the disk: the reads of neighbouring files then join.
    std::sort(FOrder.begin(), FOrder.end(), [this](qsizetype a, qsizetype b) {
        return FFiles[std::size_t(a)].Ends.Identity.Inode <
               FFiles[std::size_t(b)].Ends.Identity.Inode;
    });
    FRequests.clear();
    for (const qsizetype i : FOrder) {
        TFileRead& file = FFiles[std::size_t(i)];
        const qint64 size = file.Ends.FileSize;
        file.FirstRead = qsizetype(FRequests.size());
        FRequests.push_back({file.File.Fd(), file.First.data(), FirstReadCount(size), 0});
        if (LastBeyondFirstRead(size)) {
            file.LastRead = qsizetype(FRequests.size());
            FRequests.push_back(
                {file.File.Fd(), file.Last.data(), TID3v1Tag::TagSize, size - TID3v1Tag::TagSize});
        }
    }
    FReads.Run(FRequests, together);
}

TID3FileEnds TID3FileEndsBatch::Take(qsizetype i, QByteArray* buffer) {
    Q_ASSERT(i >= 0 && i < FCount);
    TFileRead& file = FFiles[std::size_t(i)];
    // The batch holds its files open together: one that found no descriptor free is read alone
    // now, with those before it let go.
    if (file.Ends.ErrorCode == EMFILE || file.Ends.ErrorCode == ENFILE)
        return ReadID3FileEnds(file.Path, buffer);
    TID3FileEnds ends = std::move(file.Ends);
    if (ends.Opened) {
        const TBatchedRead& first = FRequests[std::size_t(file.FirstRead)];
        ends.Uncached = first.Uncached;
        errno = first.Error;
        std::optional<QByteArrayView> last;
        if (file.LastRead >= 0) {
            const TBatchedRead& read = FRequests[std::size_t(file.LastRead)];
            last = QByteArrayView(file.Last.data(), qsizetype(std::max<qint64>(read.Done, 0)));
        }
        FinishEnds(file.File.Fd(), ends, file.First.data(), first.Done, last, buffer);
    }
    file.File.Close();
    return ends;
}
