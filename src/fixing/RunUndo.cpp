#include "fixing/RunUndo.h"

#include "fixing/FileTimes.h"
#include "fixing/SafeRename.h"
#include "support/Error.h"
#include "tags/ID3v2FileWriter.h"

#include <QHash>
#include <QSet>
#include <cerrno>
#include <cstring>

namespace {

// A file as the undo sees it: its state, with the digest of its audio's ends when read from the
// disk, and whether it looks like an MP3 file.
struct TSeenFile {
    TJournalFileState State;
    bool MP3 = true;
};

// What the undo sees of the files: the disk, and in a dry run over it the states that the
// files put back so far would have, so that an older run is judged after the newer ones.
class TUndoView {
public:
    std::optional<TSeenFile> Seen(const QString& path) const {
        const auto found = FSimulated.constFind(path);
        if (found != FSimulated.constEnd())
            return *found ? std::optional<TSeenFile>(TSeenFile{**found, true}) : std::nullopt;
        auto state = ReadJournalFileState(path);
        if (!state)
            return std::nullopt;
        QByteArray audioStart;
        state->AudioDigest = AudioDigestOf(path, *state, &audioStart);
        const bool mp3 = state->LooksLikeMP3(audioStart);
        return TSeenFile{std::move(*state), mp3};
    }
    bool Exists(const QString& path) const {
        const auto found = FSimulated.constFind(path);
        return found != FSimulated.constEnd() ? found->has_value() : NameExists(path);
    }
    bool Same(const QString& a, const QString& b) const {
        return !FSimulated.contains(a) && !FSimulated.contains(b) && SameFile(a, b);
    }
    // In a dry run: the file at from would be put back as before.
    void Restored(const QString& from, const TJournalFileState& before) {
        if (from != before.Path)
            FSimulated.insert(from, std::nullopt);
        FSimulated.insert(before.Path, before);
    }

private:
    QHash<QString, std::optional<TJournalFileState>> FSimulated;
};

// Where the run left the file: the name of its last known state, or the target of a move that
// the run was killed around when only that name holds a file now. An undo that completes an
// interrupted one finds the file under its old name when that undo moved it back already.
QString PresentPath(const TJournalledFile& file, const TUndoView& view, bool resuming) {
    const QString known = file.After ? file.After->Path : file.Before.Path;
    if (!file.PendingMove.isEmpty() && !view.Exists(known) && view.Exists(file.PendingMove))
        return file.PendingMove;
    if (resuming && !view.Exists(known) && view.Exists(file.Before.Path))
        return file.Before.Path;
    return known;
}

// Whether the file is still as the run left it. Without an after-state (the run ended between
// the change and its note) the audio is what tells: our writes never change its length. The
// digest of the audio's ends counts where both sides have one (a dry run's states put back do
// not).
bool AsTheRunLeftIt(const TJournalledFile& file, const TJournalFileState& now) {
    if (!file.After)
        return now.AudioSize() == file.Before.AudioSize();
    return now.SameAs(*file.After) &&
           (file.After->AudioDigest.isEmpty() || now.AudioDigest.isEmpty() ||
            now.AudioDigest == file.After->AudioDigest);
}

// Whether an interrupted undo may have left the file between what the run left and what it
// was: it began on the file (or put its tags back already) and the audio is the run's.
bool BegunByInterruptedUndo(const TJournalledFile& file, const TJournalFileState& now,
                            const QString& path, const QSet<QString>* begun) {
    return begun && (begun->contains(path) || now.SameTagsAs(file.Before)) &&
           now.AudioSize() == file.Before.AudioSize();
}

TUndoneFile UndoFile(const TJournalRun& run, const TJournalledFile& file, TUndoView& view,
                     TRunJournal* journal, const QSet<QString>* begun) {
    TUndoneFile undone;
    undone.RunId = run.Id;
    undone.Path = PresentPath(file, view, begun != nullptr);
    undone.Original = file.Before.Path;
    const auto seen = view.Seen(undone.Path);
    if (!seen) {
        undone.Result = TUndoneFile::Outcome::Gone;
        return undone;
    }
    const TJournalFileState& now = seen->State;
    // Only what a run of ours wrote is written back, and only into the MP3 file it left.
    if (!file.Consistent || !seen->MP3 || !HasMP3Name(undone.Original) ||
        !(AsTheRunLeftIt(file, now) || BegunByInterruptedUndo(file, now, undone.Path, begun))) {
        undone.Result = TUndoneFile::Outcome::ChangedSince;
        return undone;
    }
    const bool rename = undone.Path != undone.Original;
    if (rename && view.Exists(undone.Original) && !view.Same(undone.Path, undone.Original)) {
        undone.Result = TUndoneFile::Outcome::NameTaken;
        return undone;
    }
    // A move killed between its link and its unlink left the file under both names: the name
    // it was moving to goes, as the move itself would have finished.
    const bool twoLinks = !file.PendingMove.isEmpty() && file.PendingMove != undone.Path &&
                          view.Same(undone.Path, file.PendingMove);
    if (!journal) {
        view.Restored(undone.Path, file.Before);
        if (twoLinks)
            view.Restored(file.PendingMove, file.Before);
        return undone;
    }
    if (!rename && !twoLinks && now.SameAs(file.Before))
        return undone; // back already: an interrupted undo got this far
    QString at = undone.Path;
    try {
        // Journalled before any change, also when only the time is put back.
        journal->BeforeChange(at);
        if (twoLinks) {
            const TMoveResult joined = MoveFileNoReplace(file.PendingMove, at);
            if (!joined.Moved)
                throw TError(joined.Error);
        }
        if (!now.SameTagsAs(file.Before)) {
            ReplaceTagAreas(at, {now.Size, now.ID3v2Size, now.ID3v1Size}, file.Before.ID3v2,
                            file.Before.ID3v1);
            journal->AfterChange(at);
        }
        if (rename) {
            journal->BeforeMove(at, undone.Original);
            const TMoveResult moved = MoveFileNoReplace(at, undone.Original);
            if (!moved.Moved) {
                journal->NotMoved(at);
                undone.Result = moved.TargetExists ? TUndoneFile::Outcome::NameTaken
                                                   : TUndoneFile::Outcome::Failed;
                undone.Error = moved.Error;
                return undone;
            }
            journal->Moved(at, undone.Original);
            at = undone.Original;
        }
        const timespec time{time_t(file.Before.TimeNs / 1000000000),
                            long(file.Before.TimeNs % 1000000000)};
        const bool timeSet = SetLastWriteTime(at, time);
        const int timeError = errno;
        journal->AfterChange(at);
        if (!timeSet)
            throw TError(QStringLiteral("Its tags and name are back, but its modification time "
                                        "could not be set back: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(timeError))));
    } catch (const TError& e) {
        journal->AfterFailure(at);
        undone.Result = TUndoneFile::Outcome::Failed;
        undone.Error = e.Message();
    }
    return undone;
}

} // namespace

QString UndoOutcomeText(const TUndoneFile& file) {
    switch (file.Result) {
    case TUndoneFile::Outcome::Restored:
        return QStringLiteral("Restored");
    case TUndoneFile::Outcome::ChangedSince:
        return QStringLiteral("Changed since the run");
    case TUndoneFile::Outcome::Gone:
        return QStringLiteral("File not found");
    case TUndoneFile::Outcome::NameTaken:
        return QStringLiteral("Its old name is taken");
    case TUndoneFile::Outcome::Failed:
        return file.Error;
    }
    return {};
}

QList<TUndoneFile> UndoJournalRuns(const QList<const TJournalRun*>& runs, TRunJournal* journal,
                                   const TJournalRun* interrupted) {
    // The files the interrupted undo began on and may have left half-way.
    QSet<QString> begun;
    if (interrupted)
        for (const TJournalledFile& file : interrupted->Files) {
            begun.insert(file.Before.Path);
            if (!file.PendingMove.isEmpty())
                begun.insert(file.PendingMove);
        }
    TUndoView view;
    QList<TUndoneFile> files;
    for (const TJournalRun* run : runs)
        for (auto it = run->Files.crbegin(); it != run->Files.crend(); ++it)
            files.append(UndoFile(*run, *it, view, journal, interrupted ? &begun : nullptr));
    return files;
}

QList<const TJournalRun*> RunsToUndo(const QList<TJournalRun>& runs, qsizetype chosen) {
    QSet<QString> paths;
    const auto addPaths = [&paths](const TJournalRun& run) {
        for (const TJournalledFile& file : run.Files)
            for (const QString& name : file.Names())
                paths.insert(name);
    };
    const auto touches = [&paths](const TJournalRun& run) {
        for (const TJournalledFile& file : run.Files)
            for (const QString& name : file.Names())
                if (paths.contains(name))
                    return true;
        return false;
    };
    QList<const TJournalRun*> order{&runs[chosen]};
    addPaths(runs[chosen]);
    // From the oldest newer run up, so that a run on the files of one already taken is taken
    // too; each goes in front, newest first.
    for (qsizetype i = chosen - 1; i >= 0; --i) {
        if (!touches(runs[i]))
            continue;
        addPaths(runs[i]);
        order.prepend(&runs[i]);
    }
    return order;
}
