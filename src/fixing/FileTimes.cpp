/*
 * Reads and sets a file's last-write time to the nanosecond via stat and utimensat;
 * TPreservedFileTime captures it at construction so Restore can put it back after the file is
 * written.
 */
#include "fixing/FileTimes.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

std::optional<timespec> GetLastWriteTime(const QString& fileName) {
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return std::nullopt;
    return st.st_mtim;
}

bool SetLastWriteTime(const QString& fileName, const timespec& time) {
    const QByteArray native = QFile::encodeName(fileName);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    // The current access time is passed explicitly, so utimensat receives both entries.
    const timespec times[2] = {st.st_atim, time};
    if (::utimensat(AT_FDCWD, native.constData(), times, 0) != 0 ||
        ::stat(native.constData(), &st) != 0)
        return false;
    if (st.st_mtim.tv_sec == time.tv_sec && st.st_mtim.tv_nsec == time.tv_nsec)
        return true;
    // The call succeeded but the file system stored a different time.
    errno = EOPNOTSUPP;
    return false;
}

TPreservedFileTime::TPreservedFileTime(const QString& fileName, bool preserve) {
    if (preserve)
        FTime = GetLastWriteTime(fileName);
}

bool TPreservedFileTime::Restore(const QString& fileName) const {
    // With no remembered time, nothing is touched and the result is false.
    return FTime && SetLastWriteTime(fileName, *FTime);
}
