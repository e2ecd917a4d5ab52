/*
 * Extracts the target of a Windows shortcut from its bytes and checks it against this machine.
 * Parse walks the sections in file order (header, optional item list, optional LinkInfo, then the
 * string data), doing every read through Reader's bounds-checked little-endian accessors. It
 * yields an absolute path from LinkInfo and a relative path from the string data, each when
 * present. TShellLink::Read then turns backslashes into slashes and keeps the first candidate,
 * absolute before relative, that exists and fits MaxTargetLength, throwing TError otherwise.
 */
#include "support/ShellLink.h"

#include "support/Error.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// Candidates longer than this are passed over even when they exist.
constexpr int MaxTargetLength = 260;
constexpr qsizetype MaxLinkFileSize = 1 << 20; // real shortcuts are a few kilobytes

// Link flags of the header.
constexpr quint32 HasLinkTargetIDList = 0x01;
constexpr quint32 HasLinkInfo = 0x02;
constexpr quint32 HasName = 0x04;
constexpr quint32 HasRelativePath = 0x08;
constexpr quint32 IsUnicode = 0x80;
// LinkInfo flags.
constexpr quint32 VolumeIDAndLocalBasePath = 0x01;

// Bounds-checked little-endian reads over the file's bytes.
class Reader {
public:
    // Only a reference is kept, so the byte array must outlive the Reader.
    explicit Reader(const QByteArray& bytes) : FBytes(bytes) {}

    std::optional<quint32> U32(qsizetype at) const { return Unsigned(at, 4); }
    std::optional<quint32> U16(qsizetype at) const { return Unsigned(at, 2); }

    // A NUL-terminated 8-bit string starting at `at`, read in the Windows code page.
    std::optional<QString> AnsiString(qsizetype at) const {
        if (at < 0 || at >= FBytes.size())
            return std::nullopt;
        // A string with no terminating NUL inside the buffer is rejected rather than read to the
        // end.
        const qsizetype end = FBytes.indexOf('\0', at);
        if (end < 0)
            return std::nullopt;
        return TextFile::DecodeWindows1252(FBytes.mid(at, end - at));
    }

    qsizetype Size() const { return FBytes.size(); }

private:
    std::optional<quint32> Unsigned(qsizetype at, int width) const {
        if (at < 0 || at + width > FBytes.size())
            return std::nullopt;
        quint32 value = 0;
        // Builds the value from the highest byte down, so the bytes 4C 00 00 00 give 0x4C.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(FBytes[at + i]);
        return value;
    }

    const QByteArray& FBytes;
};

QString ToLocalPath(QString windowsPath) {
    windowsPath.replace(u'\\', u'/');
    return windowsPath;
}

// The absolute target of the LinkInfo block: local base path plus common path suffix.
std::optional<QString> LinkInfoTarget(const Reader& r, qsizetype at) {
    // The flags and both offsets sit at fixed positions in the block, and the offsets count from
    // the block's start.
    const auto flags = r.U32(at + 8);
    const auto baseOffset = r.U32(at + 16);
    const auto suffixOffset = r.U32(at + 24);
    if (!flags || !baseOffset || !suffixOffset || !(*flags & VolumeIDAndLocalBasePath))
        return std::nullopt;
    const auto base = r.AnsiString(at + *baseOffset);
    const auto suffix = r.AnsiString(at + *suffixOffset);
    // A missing base path gives no target, while a missing suffix just adds nothing.
    if (!base)
        return std::nullopt;
    return *base + suffix.value_or(QString());
}

struct ParsedLink {
    std::optional<QString> Absolute;
    std::optional<QString> Relative;
};

// A counted string of the string-data section: a 16-bit count of characters, then the
// characters in UTF-16 or the Windows code page. Advances `pos` past it.
std::optional<QString> CountedString(const QByteArray& bytes, const Reader& r, qsizetype& pos,
                                     bool unicode) {
    const auto count = r.U16(pos);
    // The count is in characters; in UTF-16 the byte length is twice that, so a count of 5 takes
    // 10 bytes and pos advances by 12.
    const qsizetype length = count ? qsizetype(*count) * (unicode ? 2 : 1) : 0;
    // A truncated string fails without moving pos.
    if (!count || pos + 2 + length > r.Size())
        return std::nullopt;
    const QByteArray raw = bytes.mid(pos + 2, length);
    pos += 2 + length;
    if (!unicode)
        return TextFile::DecodeWindows1252(raw);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), *count);
}

std::optional<ParsedLink> Parse(const QByteArray& bytes) {
    const Reader r(bytes);
    static const QByteArray ShellLinkClsid =
        QByteArray::fromHex("0114020000000000c000000000000046");
    // The first 32-bit value must equal 0x4C, the offset where parsing continues below, and the
    // next 16 bytes must match ShellLinkClsid.
    if (r.U32(0) != 0x4Cu || bytes.mid(4, 16) != ShellLinkClsid)
        return std::nullopt;
    const auto flags = r.U32(20);
    if (!flags)
        return std::nullopt;
    ParsedLink link;
    qsizetype at = 0x4C;
    if (*flags & HasLinkTargetIDList) {
        const auto idListSize = r.U16(at);
        if (!idListSize)
            return std::nullopt;
        // The item list is skipped whole: its 16-bit size plus the two bytes of the size itself.
        at += 2 + *idListSize;
    }
    if (*flags & HasLinkInfo) {
        const auto infoSize = r.U32(at);
        // A block shorter than 28 bytes cannot hold the fields LinkInfoTarget reads, the last of
        // which starts at offset 24.
        if (!infoSize || *infoSize < 28)
            return std::nullopt;
        // An unusable LinkInfo leaves Absolute empty without stopping the parse; the block is
        // skipped by its declared size.
        link.Absolute = LinkInfoTarget(r, at);
        at += *infoSize;
    }
    const bool unicode = *flags & IsUnicode;
    // The name is read only to step past it; if it is truncated, parsing stops with whatever
    // absolute path was found.
    if ((*flags & HasName) && !CountedString(bytes, r, at, unicode))
        return link;
    if (*flags & HasRelativePath)
        link.Relative = CountedString(bytes, r, at, unicode);
    return link;
}

} // namespace

void TShellLink::SetFileName(const QString& fileName) {
    QString name = fileName;
    // A name with another extension gets ".lnk" in place of its last suffix: "a/b.txt" and "a/b"
    // both become "a/b.lnk", "a/b.tar.gz" becomes "a/b.tar.lnk".
    if (!name.isEmpty() &&
        QFileInfo(name).suffix().compare(QStringLiteral("lnk"), Qt::CaseInsensitive) != 0)
        name = QFileInfo(name).path() + u'/' + QFileInfo(name).completeBaseName() +
               QStringLiteral(".lnk");
    // The same name keeps the target already read; a new name clears it until Read.
    if (name == FFileName)
        return;
    FFileName = name;
    FTarget.clear();
}

void TShellLink::Read() {
    // Cleared first, so a Read that throws leaves no stale target.
    FTarget.clear();
    if (!QFileInfo(FFileName).isFile())
        throw TError(QStringLiteral("Link not found."));
    QFile file(FFileName);
    // The size is checked by name before opening, so an oversized file is never read.
    if (file.size() > MaxLinkFileSize || !file.open(QIODevice::ReadOnly))
        throw TError(QStringLiteral("Read error."));
    const QByteArray bytes = file.readAll();
    const auto link = Parse(bytes);
    if (!link)
        throw TError(QStringLiteral("Read error."));
    // A Windows absolute path rarely exists here; a relative one, resolved against the folder of
    // the shortcut, does when the shortcut travelled with the music it points to.
    QStringList candidates;
    if (link->Absolute)
        candidates << ToLocalPath(*link->Absolute);
    if (link->Relative)
        candidates << QDir::cleanPath(QFileInfo(FFileName).absolutePath() + u'/' +
                                      ToLocalPath(*link->Relative));
    for (const QString& candidate : candidates) {
        // An empty, too long or nonexistent candidate is passed over for the next one.
        if (!candidate.isEmpty() && candidate.size() <= MaxTargetLength &&
            QFileInfo::exists(candidate)) {
            FTarget = candidate;
            return;
        }
    }
    throw TError(QStringLiteral("Read error."));
}
