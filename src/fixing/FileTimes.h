#pragma once

#include <QString>
#include <optional>
#include <time.h>

// A file's last-write time exactly as the file system holds it (nanoseconds included), so that
// putting it back after writing the tags leaves the file's time as it was.
std::optional<timespec> GetLastWriteTime(const QString& fileName);
// Sets the last-write time, with the last-access time as it is, and reads it back; false (errno
// set) when it could not be set or the file system did not keep it. Both times are given: some
// file systems (exFAT through FUSE) ignore a change that leaves one of them out.
bool SetLastWriteTime(const QString& fileName, const timespec& time);

// Remembers a file's last-write time when PreserveFileDateTime asks for it, and puts it back on
// the file (under the name it has by then).
class TPreservedFileTime {
public:
    TPreservedFileTime(const QString& fileName, bool preserve);
    // True when the time was put back, that is when the file changed.
    bool Restore(const QString& fileName) const;
    // Whether a time is remembered to be put back.
    bool Remembered() const { return FTime.has_value(); }

private:
    std::optional<timespec> FTime;
};
