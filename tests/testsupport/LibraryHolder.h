#pragma once

#include <QProcess>
#include <QString>

// Another run, in a process of its own, that locks the library in a folder (see
// fixing/LibraryLock.h) and keeps it until it is released or killed.
class LibraryHolder {
public:
    // Starts the process; it takes the lock on its own time (see Held).
    explicit LibraryHolder(const QString& folder);
    // Releases the library and waits for the process to end.
    ~LibraryHolder();
    LibraryHolder(const LibraryHolder&) = delete;
    LibraryHolder& operator=(const LibraryHolder&) = delete;

    // Waits for the process to take its lock: true when it holds it, false when it was refused
    // because another run holds an overlapping library.
    bool Held();
    // Ends the process with SIGKILL, as a crash would, and waits for it.
    void Kill();

private:
    QProcess FProcess;
    QByteArray FAnswer;
};
