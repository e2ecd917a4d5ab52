#include "fixing/JournalFileState.h"

#include "tags/ID3FileIO.h"
#include "tags/ID3v2Header.h"

#include <cerrno>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <xxhash.h>

namespace {

// Whether two states hold the same area, by their digests; when the digests are of different
// kinds (a state noted by an older journal), the one whose bytes are known is taken again.
bool SameArea(const QByteArray& bytesA, qint64 sizeA, const QByteArray& digestA,
              const QByteArray& bytesB, qint64 sizeB, const QByteArray& digestB) {
    if (sizeA != sizeB)
        return false;
    if (digestA.size() == digestB.size())
        return digestA == digestB;
    if (bytesA.size() == sizeA)
        return JournalDigest(bytesA, digestB.size()) == digestB;
    if (bytesB.size() == sizeB)
        return JournalDigest(bytesB, digestA.size()) == digestA;
    return false;
}

// Whether the bytes hold an MPEG audio frame's sync: eleven bits set, which no text holds (0xFF
// is no byte of UTF-8 text). Some files have a few bytes of junk before their first frame.
bool HoldsMPEGFrameSync(QByteArrayView bytes) {
    for (qsizetype i = bytes.indexOf('\xFF'); i >= 0 && i + 1 < bytes.size();
         i = bytes.indexOf('\xFF', i + 1))
        if ((quint8(bytes[i + 1]) & 0xE0) == 0xE0)
            return true;
    return false;
}

} // namespace

// This program takes XXH3's 128-bit hash: the digests tell whether a file is still as a run left
// it, a guard against accidents rather than attacks (the journal folder is the user's own), and
// the hash costs a small part of what SHA-256 costs per byte, which a fix pays twice for every
// file it changes. Journals of format 1 hold SHA-256 digests (from libcrypto, with the algorithm
// looked up once).
QByteArray JournalDigest(QByteArrayView bytes, qsizetype length) {
    if (length == SHA256_DIGEST_LENGTH) {
        static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
        if (!sha256 ||
            !EVP_Digest(bytes.data(), size_t(bytes.size()),
                        reinterpret_cast<unsigned char*>(digest.data()), nullptr, sha256, nullptr))
            SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), size_t(bytes.size()),
                   reinterpret_cast<unsigned char*>(digest.data()));
        return digest;
    }
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits(bytes.data(), size_t(bytes.size())));
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest);
}

bool TJournalFileState::SameTagsAs(const TJournalFileState& other) const {
    return Size == other.Size &&
           SameArea(ID3v2, ID3v2Size, ID3v2Digest, other.ID3v2, other.ID3v2Size,
                    other.ID3v2Digest) &&
           SameArea(ID3v1, ID3v1Size, ID3v1Digest, other.ID3v1, other.ID3v1Size, other.ID3v1Digest);
}

bool TJournalFileState::SameAs(const TJournalFileState& other) const {
    return TimeNs == other.TimeNs && SameTagsAs(other);
}

bool TJournalFileState::Consistent() const {
    const auto header = ParseID3v2Header(ID3v2);
    return ID3v2.size() == ID3v2Size && ID3v1.size() == ID3v1Size && AudioSize() >= 0 &&
           // A tag area cut short by the end of its file holds less than its header declares.
           (ID3v2.isEmpty() || (header && ID3v2HeaderSize + qint64(header->Size) >= ID3v2Size)) &&
           (ID3v1.isEmpty() || (ID3v1Size == 128 && ID3v1.startsWith("TAG"))) &&
           JournalDigest(ID3v2, ID3v2Digest.size()) == ID3v2Digest &&
           JournalDigest(ID3v1, ID3v1Digest.size()) == ID3v1Digest;
}

bool HasMP3Name(const QString& path) {
    return path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

bool TJournalFileState::LooksLikeMP3(QByteArrayView audioStart) const {
    return HasMP3Name(Path) && (ID3v2Size > 0 || ID3v1Size > 0 || HoldsMPEGFrameSync(audioStart));
}

std::optional<TJournalFileState> ReadJournalFileState(const QString& path) {
    return JournalFileStateOf(path, ReadID3FileEnds(path));
}

std::optional<TJournalFileState> JournalFileStateOf(const QString& path, const TID3FileEnds& ends) {
    if (!ends.Opened || ends.ErrorCode != 0)
        return std::nullopt;
    TJournalFileState state;
    state.Path = path;
    state.Size = ends.FileSize;
    state.TimeNs = ends.Identity.ModifiedNs;
    if (ParseID3v2Header(ends.Start))
        state.ID3v2 = ends.Start;
    if (ends.Last.size() == 128 && ends.Last.startsWith("TAG") &&
        ends.FileSize >= state.ID3v2.size() + 128)
        state.ID3v1 = ends.Last;
    state.ID3v2Size = state.ID3v2.size();
    state.ID3v1Size = state.ID3v1.size();
    state.ID3v2Digest = JournalDigest(state.ID3v2);
    state.ID3v1Digest = JournalDigest(state.ID3v1);
    return state;
}

QByteArray AudioDigestOf(const QString& path, const TJournalFileState& state,
                         QByteArray* audioStart) {
    const ID3FileIO::TFile file = ID3FileIO::TFile::OpenForReading(path);
    if (!file.IsOpen())
        return {};
    const qint64 audio = state.AudioSize();
    const qint64 first = qMin(audio, AudioDigestBlock);
    const qint64 last = qMin(audio - first, AudioDigestBlock);
    QByteArray bytes(qsizetype(first + last), Qt::Uninitialized);
    if (ID3FileIO::ReadAt(file.Fd(), bytes.data(), first, state.ID3v2Size) != first ||
        ID3FileIO::ReadAt(file.Fd(), bytes.data() + first, last, state.ID3v2Size + audio - last) !=
            last)
        return {};
    if (audioStart)
        *audioStart = bytes.first(qsizetype(first));
    // The audio's size goes in too: the same ends around another length are another file.
    bytes.append(QByteArray::number(audio));
    return JournalDigest(bytes);
}
