/*
 * Finds the files under a set of start folders whose names match any of a list of patterns,
 * reading each folder directly with getdents64. Execute runs one TWalk per start folder and
 * pattern, and every walk appends to the same found and skipped lists. Files therefore come
 * grouped by start folder, then by pattern, and within a folder in upper-cased order. Each walk
 * lists a folder, reports it to the folder callback (which may stop everything), appends its
 * files, then descends into subfolders depth first. BaseFolder and the depth filters afterwards
 * measure each found file's depth from the start folders' common parent.
 */
#include "discovery/FileFinder.h"

#include "discovery/FileNamePattern.h"
#include "discovery/FilePaths.h"
#include "discovery/FolderPrefetch.h"
#include "support/Error.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// Identifies a folder by device and inode, so a folder reached a second time, for instance through
// a symbolic link, is not walked again.
struct TFolderId {
    dev_t Device;
    ino_t Inode;
    bool operator==(const TFolderId&) const = default;
};

struct TFolderIdHash {
    // Combines inode and device into one integer before hashing. Equal ids always hash alike, and
    // a collision only costs a comparison.
    size_t operator()(const TFolderId& id) const {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.Inode) * 31u +
                                               static_cast<unsigned long long>(id.Device));
    }
};

// Name is the decoded name used to build paths, Bytes the raw name from the listing, and SortKey
// the upper-cased Name used for ordering.
struct TListedEntry {
    QString Name;
    QByteArray Bytes;
    QString SortKey;
};

// Upper-cases unit by unit, as NTFS orders its folder entries.
QString SortKeyOf(const QString& name) {
    QString key(name.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (QChar c : name)
        *out++ = c.toUpper();
    return key;
}

// Orders by the upper-cased key, then by the name, then by the raw bytes, so the result never
// depends on listing order. Example: "abc" and "ABC" share a key, and "ABC" comes first because
// 'A' sorts before 'a'.
void SortEntries(std::vector<TListedEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const TListedEntry& a, const TListedEntry& b) {
        if (const int byKey = QString::compare(a.SortKey, b.SortKey, Qt::CaseSensitive))
            return byKey < 0;
        if (const int byName = QString::compare(a.Name, b.Name, Qt::CaseSensitive))
            return byName < 0;
        return a.Bytes < b.Bytes;
    });
}

// Closes a folder's descriptor when the listing ends.
class TFdCloser {
public:
    explicit TFdCloser(int fd) : FFd(fd) {}
    ~TFdCloser() { ::close(FFd); }
    TFdCloser(const TFdCloser&) = delete;
    TFdCloser& operator=(const TFdCloser&) = delete;

private:
    int FFd;
};

// Lets List skip the encode round trip for names made only of ASCII bytes.
bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One walk of one start folder with one pattern.
class TWalk {
public:
    TWalk(const TFileNamePattern& pattern, bool listHidden, bool recursive,
          const TFileFinder::TFolderCallback& onFolder, QStringList& found, QStringList& skipped)
        : FPattern(pattern), FListHidden(listHidden), FRecursive(recursive), FOnFolder(onFolder),
          FFound(found), FSkipped(skipped) {}

    bool Stopped() const { return FStopped; }

    // folder is the path as text and folderBytes the same path as raw bytes. Subfolders are
    // entered with bytes built from the raw entry names, so a name read from disk is never encoded
    // again to reach it.
    void Walk(const QString& folder, const QByteArray& folderBytes) {
        std::vector<TListedEntry> files;
        std::vector<TListedEntry> folders;
        if (!List(folder, folderBytes, files, folders))
            return;
        // The callback receives the folder and the number of files found before it. It is called
        // only for folders that could be listed, and before this folder's files are added.
        if (FOnFolder && !FOnFolder(folder, FFound.size())) {
            FStopped = true;
            return;
        }
        SortEntries(files);
        for (const TListedEntry& file : files)
            FFound.append(JoinPath(folder, file.Name));
        if (!FRecursive)
            return;
        SortEntries(folders);
        // Avoids a doubled slash when the folder is "/", which WithoutTrailingSeparators leaves as
        // it is.
        const QByteArray prefix = folderBytes.endsWith('/') ? folderBytes : folderBytes + '/';
        for (const TListedEntry& sub : folders) {
            Walk(JoinPath(folder, sub.Name), prefix + sub.Bytes);
            if (FStopped)
                return;
        }
    }

private:
    enum class TKind { Other, File, Folder };

    // Reads the folder once, keeping the matching files and the subfolders to enter. Returns
    // false when the folder cannot be opened or was walked before.
    bool List(const QString& folder, const QByteArray& folderBytes,
              std::vector<TListedEntry>& files, std::vector<TListedEntry>& folders) {
        // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the
        // descriptor out of any child process.
        const int fd = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const TFdCloser closer(fd);
        struct stat st;
        // A folder counts as visited only once it has opened. One seen before returns false, so
        // Walk neither reports it nor enters it again, which also ends loops through linked
        // folders.
        if (::fstat(fd, &st) != 0 || !FVisited.insert({st.st_dev, st.st_ino}).second)
            return false;
        std::vector<TListedEntry> skipped;
        // A listing that fails part way keeps the entries read so far, as readdir would.
        for (;;) {
            // getdents64 returns the number of bytes filled, 0 at the end of the folder and -1 on
            // error; either of the last two ends the loop.
            const ssize_t filled = ::getdents64(fd, FListing.data(), FListing.size());
            if (filled <= 0)
                break;
            // Records vary in length; d_reclen steps to the next one within the filled part of the
            // buffer.
            for (ssize_t at = 0; at < filled;) {
                const auto* entry = reinterpret_cast<const dirent64*>(FListing.data() + at);
                at += entry->d_reclen;
                const char* const rawName = entry->d_name;
                if (std::strcmp(rawName, ".") == 0 || std::strcmp(rawName, "..") == 0)
                    continue;
                const QByteArray bytes(rawName);
                const bool hidden = bytes.startsWith('.');
                const QString name = QFile::decodeName(bytes);
                // A name with a leading dot is wanted as a file only when hidden files are listed,
                // and is never entered as a folder. Folders are wanted only in a recursive walk.
                const bool wantFile = (FListHidden || !hidden) && FPattern.Matches(name);
                const bool wantFolder = FRecursive && !hidden;
                if (!wantFile && !wantFolder)
                    continue;
                // The kind is looked up only for entries wanted as something, since the lookup can
                // cost an fstatat.
                const TKind kind = KindOf(fd, entry->d_type, rawName);
                if (!(kind == TKind::File && wantFile) && !(kind == TKind::Folder && wantFolder))
                    continue;
                // A non-ASCII name whose decoded form does not encode back to the same bytes goes
                // to the skipped list, whether it is a matching file or a folder to enter.
                if (!IsAscii(bytes) && QFile::encodeName(name) != bytes) {
                    skipped.push_back({name, bytes, SortKeyOf(name)});
                    continue;
                }
                (kind == TKind::File ? files : folders).push_back({name, bytes, SortKeyOf(name)});
            }
        }
        // Skipped names are sorted like the kept entries before they are added.
        SortEntries(skipped);
        for (const TListedEntry& entry : skipped)
            FSkipped.append(JoinPath(folder, entry.Name));
        return true;
    }

    // The file type from the listing where it tells; links and unknown types cost one stat,
    // which follows the link (a dangling link is Other).
    static TKind KindOf(int dirFd, unsigned char type, const char* name) {
        // Example: a symbolic link to a folder counts as Folder and is entered, and FVisited then
        // keeps its target from being walked twice.
        switch (type) {
        case DT_REG:
            return TKind::File;
        case DT_DIR:
            return TKind::Folder;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat st;
            if (::fstatat(dirFd, name, &st, 0) != 0)
                return TKind::Other;
            if (S_ISREG(st.st_mode))
                return TKind::File;
            return S_ISDIR(st.st_mode) ? TKind::Folder : TKind::Other;
        }
        default:
            return TKind::Other;
        }
    }

    const TFileNamePattern& FPattern;
    const bool FListHidden;
    const bool FRecursive;
    const TFileFinder::TFolderCallback& FOnFolder;
    QStringList& FFound;
    QStringList& FSkipped;
    std::unordered_set<TFolderId, TFolderIdHash> FVisited;
    // One buffer for every folder's listing: opendir would allocate and fault in a fresh one for
    // each folder, which costs more than listing a small folder.
    std::vector<char> FListing = std::vector<char>(32 * 1024);
    bool FStopped = false;
};

QString WithoutTrailingSeparators(QString folder) {
    // Keeps at least one character, so "/" stays "/" while "/music//" becomes "/music".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

// The folders are separated by semicolons, e.g. "/a;/b".
void TFileFinder::SetStartDir(const QString& folders) {
    SetStartDirs(folders.split(u';'));
}

// Empty entries and paths that are not existing folders are dropped without any message.
void TFileFinder::SetStartDirs(const QStringList& folders) {
    FStartDir.clear();
    for (const QString& folder : folders)
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            FStartDir.append(WithoutTrailingSeparators(folder));
}

void TFileFinder::SetFilePattern(const QString& patterns) {
    FFilePattern = patterns.split(u';');
}

// Each run starts from empty results; a stop keeps what was found before it.
void TFileFinder::Execute() {
    FFilesFound.clear();
    FSkippedNames.clear();
    FStopped = false;
    try {
        for (const QString& folder : std::as_const(FStartDir)) {
            std::optional<TFolderPrefetch> prefetch;
            if (FRecursive)
                prefetch.emplace(QFile::encodeName(folder));
            for (const QString& patternText : std::as_const(FFilePattern)) {
                const TFileNamePattern pattern(patternText);
                TWalk walk(pattern, FFileType.testFlag(ftHidden), FRecursive, FOnFolder,
                           FFilesFound, FSkippedNames);
                walk.Walk(folder, QFile::encodeName(folder));
                if (walk.Stopped()) {
                    FStopped = true;
                    return;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory while collecting becomes a TError reporting too many files.
        throw TError(QStringLiteral("Too many files"));
    }
}

QString TFileFinder::BaseFolder() const {
    if (FStartDir.isEmpty())
        return {};
    // Compare with a trailing "/" so that a folder shares its whole self with a folder below it.
    const auto withSlash = [](const QString& f) { return f.endsWith(u'/') ? f : f + u'/'; };
    // Example: "/m/rock" and "/m/pop" become "/m/rock/" and "/m/pop/", share "/m/", and the cut at
    // the last slash keeps "/m/". "/m/a" and "/m/ab" share "/m/a" but are cut back to "/m/".
    QString base = withSlash(FStartDir.first());
    for (qsizetype i = 1; i < FStartDir.size(); ++i) {
        const QString other = withSlash(FStartDir[i]);
        qsizetype common = 0;
        while (common < base.size() && common < other.size() && base[common] == other[common])
            ++common;
        const qsizetype cut = base.left(common).lastIndexOf(u'/');
        base = base.left(cut + 1);
    }
    return base;
}

// Depth is counted from the base folder; with no start folder every file passes.
std::function<bool(const QString&)> TFileFinder::DepthFilter(int minDepth, int maxDepth) const {
    if (FStartDir.isEmpty())
        return [](const QString&) { return true; };
    const int baseDepth = PathDepth(BaseFolder());
    return [=](const QString& file) {
        const int depth = FileDepth(file) - baseDepth;
        return depth >= minDepth && depth <= maxDepth;
    };
}

// Returns how many files were removed. Kept names are moved rather than copied, since FFilesFound
// is replaced afterwards.
qsizetype TFileFinder::FilterFilesFoundDepth(int minDepth, int maxDepth) {
    if (FStartDir.isEmpty())
        return 0;
    const auto keep = DepthFilter(minDepth, maxDepth);
    QStringList kept;
    kept.reserve(FFilesFound.size());
    for (QString& file : FFilesFound)
        if (keep(file))
            kept.append(std::move(file));
    const qsizetype removed = FFilesFound.size() - kept.size();
    FFilesFound = std::move(kept);
    return removed;
}
