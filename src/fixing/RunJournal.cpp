#include "fixing/RunJournal.h"

#include "fixing/JournalRecords.h"
#include "fixing/JournalRetention.h"

#include "support/Error.h"
#include "tags/ID3FileEnds.h"
#include "tags/ID3FileIO.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

void SyncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The journal folder, made when missing, and only its owner's to read and write: the journals
// hold what files were and tell undo what to write where.
void MakePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw TError(QStringLiteral("The journal folder \"%1\" could not be created.").arg(folder));
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != 0700)
        ::chmod(native.constData(), 0700);
}

} // namespace

TRunJournal::TRunJournal(QString folder, QString operation, QStringList undoes)
    : FFolder(std::move(folder)), FOperation(std::move(operation)), FUndoes(std::move(undoes)),
      FStarted(QDateTime::currentDateTimeUtc()) {}

TRunJournal::~TRunJournal() {
    Settle();
    NoteUnchanged();
    if (FFd < 0)
        return;
    if (FChanging.isEmpty()) {
        // Every file the journal named is as it was: there is nothing to undo.
        ::close(FFd);
        ::unlink(QFile::encodeName(FFileName).constData());
        SyncFolder(FFolder);
        return;
    }
    JournalRecords::AppendEnd(FUnwritten.Text());
    try {
        Append(JournalRecords::TBuffer(), false);
    } catch (const TError&) {
        // What could not be written is what undo can do without (see NoteAfter); a journal
        // without its end shows as interrupted.
    }
    ::fsync(FFd);
    ::close(FFd);
}

void TRunJournal::Open() {
    MakePrivateFolder(FFolder);
    const QString stamp = FStarted.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int attempt = 1; FFd < 0; ++attempt) {
        // Two runs started in one millisecond still sort in the order they started.
        const QString name = FFolder + u'/' + stamp + u'-' +
                             QStringLiteral("%1").arg(attempt, 2, 10, QLatin1Char('0')) +
                             JournalSuffix;
        FFd = ::open(QFile::encodeName(name).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (FFd >= 0)
            FFileName = name;
        else if (errno != EEXIST || attempt >= 99)
            ID3FileIO::Fail(ID3FileIO::Operation::Create, name, errno);
    }
    QJsonObject header;
    header[u"k"] = QStringLiteral("run");
    header[u"v"] = JournalRecords::FormatVersion;
    header[u"op"] = FOperation;
    header[u"start"] = FStarted.toString(Qt::ISODateWithMs);
    if (!FUndoes.isEmpty())
        header[u"undoes"] = QJsonArray::fromStringList(FUndoes);
    JournalRecords::TBuffer line;
    line.Text() = QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
    WriteAll({}, line);
    SyncFolder(FFolder);
    PruneJournals(FFolder, FFileName);
}

void TRunJournal::WriteAll(const JournalRecords::TBuffer& first,
                           const JournalRecords::TBuffer& second) {
    std::vector<iovec> parts;
    first.AddTo(parts);
    second.AddTo(parts);
    // O_APPEND: a record is never written over another; a short write is retried with the rest.
    size_t next = 0;
    while (next < parts.size()) {
        const ssize_t n =
            ::writev(FFd, parts.data() + next, int(std::min<size_t>(parts.size() - next, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ID3FileIO::Fail(ID3FileIO::Operation::Write, FFileName, errno);
        for (size_t left = size_t(n); left > 0;) {
            iovec& part = parts[next];
            const size_t taken = std::min(left, part.iov_len);
            part.iov_base = static_cast<char*>(part.iov_base) + taken;
            part.iov_len -= taken;
            left -= taken;
            if (part.iov_len == 0)
                ++next;
        }
    }
}

void TRunJournal::Append(const JournalRecords::TBuffer& records, bool durable) {
    // The records waiting in memory go first: a file's records stay in the order they came.
    if (!FUnwritten.IsEmpty() || !records.IsEmpty()) {
        if (FFd < 0)
            Open();
        WriteAll(FUnwritten, records);
        FUnwritten.Clear();
    }
    if (durable && ::fdatasync(FFd) != 0)
        ID3FileIO::Fail(ID3FileIO::Operation::Write, FFileName, errno);
}

int TRunJournal::FileNumber(const QString& path, bool* isNew) {
    const auto found = FNumbers.constFind(path);
    *isNew = found == FNumbers.constEnd();
    if (!*isNew)
        return *found;
    const int number = FNextNumber++;
    FNumbers.insert(path, number);
    return number;
}

void TRunJournal::WillMove(const QString& from, const QString& to) {
    FIntendedMove.emplace(from, to);
}

void TRunJournal::Announce(const QList<TAnnouncedChange>& files) {
    // The records go to the file a few MB at a time, and are flushed once at the end.
    constexpr qsizetype WrittenAtOnce = qsizetype(4) << 20;
    Settle();
    QList<int> numbers;
    JournalRecords::TBuffer records;
    try {
        for (const TAnnouncedChange& file : files) {
            bool isNew = false;
            const int number = FileNumber(file.Path, &isNew);
            if (!isNew)
                continue;
            auto state = JournalFileStateOf(file.Path, file.Ends);
            if (!state) {
                FNumbers.remove(file.Path); // BeforeChange reports it, should the run get there
                continue;
            }
            JournalRecords::AppendState(records, 'b', number, *state);
            if (!file.MoveTo.isEmpty())
                JournalRecords::AppendMove(records.Text(), number, file.MoveTo);
            state->ID3v2.clear();
            state->ID3v1.clear();
            FAnnounced.insert(
                number, TAnnounced{std::move(*state), file.Ends.Identity, file.MoveTo, false});
            numbers.append(number);
            if (records.Size() >= WrittenAtOnce) {
                Append(records, false);
                records.Clear();
            }
        }
        if (!numbers.isEmpty())
            Append(records, true);
    } catch (const TError&) {
        return; // not durable: each file's BeforeChange writes its record again
    }
    for (const int number : numbers)
        FAnnounced[number].Durable = true;
}

bool TRunJournal::StillAsAnnounced(const QString& path, const TAnnounced& announced,
                                   const TID3FileEnds* known) const {
    if (!announced.Durable)
        return false;
    if (known)
        return known->Opened && known->ErrorCode == 0 && known->Identity == announced.Identity;
    const std::optional<TFileIdentity> now = FileIdentityOf(path);
    return now && *now == announced.Identity;
}

void TRunJournal::BeforeChange(const QString& path, const TID3FileEnds* known) {
    QString moveTo;
    if (FIntendedMove && FIntendedMove->first == path)
        moveTo = FIntendedMove->second;
    FIntendedMove.reset();
    bool isNew = false;
    const int number = FileNumber(path, &isNew);
    std::optional<TAnnounced> announced;
    if (!isNew) {
        const auto found = FAnnounced.constFind(number);
        if (found == FAnnounced.constEnd())
            return; // changed before in this run: its first state is on disk
        announced = *found;
        FAnnounced.erase(found);
        if (StillAsAnnounced(path, *announced, known)) {
            Settle();
            if (!moveTo.isEmpty() && moveTo == announced->MoveTo)
                FPendingMove.emplace(number, moveTo);
            FLastNoted.emplace(number, announced->State);
            FChanging.insert(number, announced->Identity);
            return;
        }
        // Changed since it was announced, or its record may not be on disk: its state now takes
        // the place of the one announced.
    }
    // Until its record is durable the file is not to be changed, and a later call tries again.
    const auto notChanging = [&] {
        if (announced) {
            announced->Durable = false;
            FAnnounced.insert(number, *announced);
        } else {
            FNumbers.remove(path);
        }
    };
    Settle();
    const TID3FileEnds read = known ? TID3FileEnds() : ReadID3FileEnds(path);
    const TID3FileEnds& ends = known ? *known : read;
    auto state = JournalFileStateOf(path, ends);
    if (!state) {
        notChanging();
        throw TError(QStringLiteral("\"%1\" could not be read for the journal.").arg(path));
    }
    JournalRecords::TBuffer records;
    JournalRecords::AppendState(records, 'b', number, *state);
    if (!moveTo.isEmpty())
        JournalRecords::AppendMove(records.Text(), number, moveTo);
    try {
        Append(records, true);
    } catch (const TError&) {
        notChanging();
        throw;
    }
    if (!moveTo.isEmpty())
        FPendingMove.emplace(number, moveTo);
    state->ID3v2.clear();
    state->ID3v1.clear();
    FLastNoted.emplace(number, std::move(*state));
    FChanging.insert(number, ends.Identity);
}

void TRunJournal::AfterFailure(const QString& path) {
    const auto found = FNumbers.constFind(path);
    if (found == FNumbers.constEnd() || !FChanging.contains(*found))
        return;
    const int number = *found;
    const std::optional<TFileIdentity> now = FileIdentityOf(path);
    if (!now || *now != FChanging.value(number))
        return; // the failed step may have changed it: its record stays
    if (FLastNoted && FLastNoted->first == number) {
        FLastNoted.reset();
        FAfterWaiting = false;
    }
    if (FPendingMove && FPendingMove->first == number)
        FPendingMove.reset();
    JournalRecords::AppendUnchanged(FUnwritten.Text(), number);
    FChanging.remove(number);
    // A later change of the file in this run is journalled as a file new to it.
    FNumbers.remove(path);
}

void TRunJournal::BeforeMove(const QString& from, const QString& to) {
    BeforeChange(from);
    const int number = FNumbers.value(from);
    if (FPendingMove && FPendingMove->first == number && FPendingMove->second == to)
        return; // on disk since the file's first record
    Settle();
    JournalRecords::TBuffer record;
    JournalRecords::AppendMove(record.Text(), number, to);
    Append(record, true);
}

void TRunJournal::NoteUnchanged() {
    for (auto it = FAnnounced.cbegin(); it != FAnnounced.cend(); ++it)
        JournalRecords::AppendUnchanged(FUnwritten.Text(), it.key());
    FAnnounced.clear();
}

void TRunJournal::NotMoved(const QString& path) {
    Settle();
    AfterFailure(path);
}

void TRunJournal::Settle() {
    // Whatever move was pending is made or failed by now: the state noted last is where the
    // file stands.
    FPendingMove.reset();
    if (FAfterWaiting && FLastNoted)
        JournalRecords::AppendState(FUnwritten, 'a', FLastNoted->first, FLastNoted->second);
    FAfterWaiting = false;
}

void TRunJournal::Moved(const QString& from, const QString& to) {
    const auto found = FNumbers.constFind(from);
    if (found == FNumbers.constEnd())
        return;
    const int number = *found;
    FNumbers.remove(from);
    FNumbers.insert(to, number);
}

void TRunJournal::NoteAfter(int number, TJournalFileState state) {
    // Another file's state still waiting goes first.
    if (FAfterWaiting && FLastNoted && FLastNoted->first != number)
        Settle();
    state.ID3v2.clear();
    state.ID3v1.clear();
    FLastNoted.emplace(number, std::move(state));
    // The record waits until the run turns to another file (or ends): a file's steps (tags
    // written, moved, time put back) then leave one record instead of one each, and none that
    // would tell a reader that a pending move is done before it is. It goes to disk with the
    // next record that must be durable; a run killed before that leaves the file without an
    // after-state, which undo tells from the length of the audio.
    FAfterWaiting = true;
}

void TRunJournal::AfterChange(const QString& path, const TID3FileEnds* known) {
    const auto found = FNumbers.constFind(path);
    if (found == FNumbers.constEnd())
        return;
    if (auto state = known ? JournalFileStateOf(path, *known) : ReadJournalFileState(path)) {
        // What the run leaves is what undo compares with: the audio's ends tell a file replaced
        // by another of the same length.
        state->AudioDigest = AudioDigestOf(path, *state);
        NoteAfter(*found, std::move(*state));
    } else {
        FLastNoted.reset(); // what the file holds now is not known
        FAfterWaiting = false;
    }
}

void TRunJournal::AfterMove(const QString& path) {
    FPendingMove.reset();
    NoteSameBytes(path, false);
}

void TRunJournal::AfterTimeChange(const QString& path) {
    NoteSameBytes(path, true);
}

void TRunJournal::NoteSameBytes(const QString& path, bool timeChanged) {
    const auto found = FNumbers.constFind(path);
    if (found == FNumbers.constEnd())
        return;
    const std::optional<TFileIdentity> now = FileIdentityOf(path);
    if (!FLastNoted || FLastNoted->first != *found || !now ||
        now->Size != FLastNoted->second.Size ||
        (!timeChanged && now->ModifiedNs != FLastNoted->second.TimeNs))
        return AfterChange(path);
    TJournalFileState state = FLastNoted->second;
    state.Path = path;
    state.TimeNs = now->ModifiedNs;
    NoteAfter(*found, std::move(state));
}
