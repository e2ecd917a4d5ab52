#include "fixing/LibraryLock.h"

#include "support/UiPort.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether folder is top or lies inside it (both clean and absolute).
bool IsWithin(const QString& folder, const QString& top) {
    if (!folder.startsWith(top))
        return false;
    return folder.size() == top.size() || top.endsWith(u'/') || folder[top.size()] == u'/';
}

QString ParentFolder(const QString& folder) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : folder.first(slash);
}

// Takes one lock without waiting: false only when another descriptor holds one in the way. A file
// system that cannot lock the folder at all (NFS emulates flock with byte-range locks, which
// want a file opened for writing) leaves it unlocked: no run can lock it there, and refusing
// every run would leave such a library without any fix.
bool Lock(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return errno != EWOULDBLOCK;
    }
}

bool SameFolder(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

QString LibraryInUseMessage() {
    return QStringLiteral("Another run is changing this library");
}

QString CommonFolder(const QStringList& folders) {
    QString common;
    const QDir working = QDir::current();
    // A library's rows name each of its folders many times.
    const QSet<QString> distinct(folders.begin(), folders.end());
    for (const QString& given : distinct) {
        const QString folder = QDir::cleanPath(working.absoluteFilePath(given));
        if (common.isNull())
            common = folder;
        // The root ends the climb also for a folder that stayed relative (no working folder).
        while (common != u"/" && !IsWithin(folder, common))
            common = ParentFolder(common);
    }
    return common;
}

TLibraryLock::TLibraryLock(const QString& folder) : FFolder(folder) {
    // The library's folder first, then each folder above it up to the root, where ".." is the
    // folder itself. A folder that cannot be read cannot be locked, but the walk goes on above it.
    int at = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (at >= 0) {
        FDescriptors.push_back(::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const int above = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        const bool root = above >= 0 && SameFolder(at, above);
        ::close(at);
        at = root ? -1 : above;
        if (root)
            ::close(above);
    }
    // Top down, the library's own folder last: a run that waits for nothing holds every shared
    // lock above before it asks for its exclusive one.
    FHeld = true;
    for (size_t i = FDescriptors.size(); FHeld && i-- > 0;)
        FHeld = FDescriptors[i] < 0 || Lock(FDescriptors[i], i == 0 ? LOCK_EX : LOCK_SH);
    if (!FHeld)
        Release();
}

TLibraryLock::~TLibraryLock() {
    Release();
}

void TLibraryLock::Release() {
    // Closing a descriptor releases its lock.
    for (const int fd : FDescriptors)
        if (fd >= 0)
            ::close(fd);
    FDescriptors.clear();
}

bool TLibraryLock::Covers(const QString& folder) const {
    return FHeld && IsWithin(folder, FFolder);
}

TLibraryClaim::TLibraryClaim(TLibraryClaims& claims, const QString& folder, UiPort& ui)
    : FClaims(claims) {
    std::optional<TLibraryLock>& lock = claims.FLock;
    if (folder.isEmpty() || (lock && lock->Covers(folder)))
        return;
    FOwner = !lock;
    const QString library = lock ? CommonFolder({lock->Folder(), folder}) : folder;
    // The session's own locks would refuse the wider ones: they go first.
    lock.reset();
    lock.emplace(library);
    if (lock->Held())
        return;
    lock.reset();
    FRefused = true;
    ui.ShowMessage(UiPort::MessageKind::Error, LibraryInUseMessage());
}

TLibraryClaim::~TLibraryClaim() {
    if (FOwner)
        FClaims.FLock.reset();
}
