#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class UiPort;

// Two runs that change the same files at once interleave their writes and their journals, and
// an undo of either then finds files neither where nor as its journal says. So a run that changes
// music files claims the folder that holds them all (its library) for as long as it runs, and a
// run whose library is the same folder, one inside it or one around it is refused before it
// changes anything. Runs on sibling folders go on side by side.
//
// The claim is a set of flock(2) locks on the folders' own descriptors, which Linux takes on a
// directory opened for reading as on any file: nothing is written into the music folders, and the
// locks belong to the open descriptors, which the kernel closes when the process ends, however
// it ends, SIGKILL included (they are closed on exec too, so that a tool the run starts cannot
// keep them). A library's folder is locked exclusively and every folder above it, up to the root,
// shared. Two libraries that overlap meet on the outer one's folder, which its own run wants
// exclusively and the inner run holds shared: whichever comes second is refused, even when both
// race. The folders above are found through "..", not from the path's text, so that a library
// reached through a symbolic link meets the runs on its real folders.

// What a refused run shows.
QString LibraryInUseMessage();

// The deepest folder that holds every folder given (absolute, or relative to the working folder);
// empty when none is given.
QString CommonFolder(const QStringList& folders);

// The locks of one library, taken without waiting as the object is made and released with it.
class TLibraryLock {
public:
    explicit TLibraryLock(const QString& folder);
    ~TLibraryLock();
    TLibraryLock(const TLibraryLock&) = delete;
    TLibraryLock& operator=(const TLibraryLock&) = delete;

    // False when another run holds a library that overlaps this one: then nothing is held.
    bool Held() const { return FHeld; }
    const QString& Folder() const { return FFolder; }
    // Whether the library holds folder: its own folder or one inside it.
    bool Covers(const QString& folder) const;

private:
    void Release();

    QString FFolder;
    std::vector<int> FDescriptors;
    bool FHeld = false;
};

// The library the runs of one session (the window, or one command-line run) hold. The locks of
// one process refuse each other like those of two, so a run inside another run of the session
// (a fix inside the command-line run that read the files) takes its library's claim over.
class TLibraryClaims {
    friend class TLibraryClaim;
    std::optional<TLibraryLock> FLock;
};

// One run's claim on the library in folder, for as long as it lives; an empty folder claims
// nothing (a plan, or no file to change). Inside a claim of the session whose library covers
// folder it holds nothing more; beyond it, the library becomes the folder that holds both. When
// another run holds an overlapping library, the claim is refused with an error shown, and the run
// must change nothing.
class TLibraryClaim {
public:
    TLibraryClaim(TLibraryClaims& claims, const QString& folder, UiPort& ui);
    ~TLibraryClaim();
    TLibraryClaim(const TLibraryClaim&) = delete;
    TLibraryClaim& operator=(const TLibraryClaim&) = delete;

    bool Refused() const { return FRefused; }

private:
    TLibraryClaims& FClaims;
    bool FOwner = false; // the outermost claim: the library goes when it ends
    bool FRefused = false;
};
