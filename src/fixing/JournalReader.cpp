#include "fixing/JournalReader.h"

#include "fixing/JournalRecords.h"
#include "tags/ID3FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace {

// A journal read from its start, a record at a time: only the lines are held, and the tag bytes
// after a line are read only when asked for. A line longer than any record can be ends the
// reading: what follows is not a journal (a file of gigabytes in the folder is not read whole).
class TRecordReader {
public:
    explicit TRecordReader(const QString& fileName)
        : FFile(ID3FileIO::TFile::OpenForReading(fileName)) {}

    bool IsOpen() const { return FFile.IsOpen(); }

    // The next line, without its newline; false at the end, at a torn line or at a line too long.
    bool NextLine(QByteArray& line) {
        for (;;) {
            const qsizetype end = FBuffer.indexOf('\n', FAt);
            if (end >= 0) {
                line = FBuffer.sliced(FAt, end - FAt);
                FAt = end + 1;
                return true;
            }
            if (FBuffer.size() - FAt > MaxLine || !Fill())
                return false;
        }
    }
    // The next count bytes, into bytes when given; false when the journal ends before them.
    bool Take(qint64 count, QByteArray* bytes) {
        const qint64 buffered = qMin<qint64>(count, FBuffer.size() - FAt);
        if (bytes)
            *bytes = FBuffer.sliced(FAt, qsizetype(buffered));
        FAt += qsizetype(buffered);
        const qint64 rest = count - buffered;
        if (rest == 0)
            return true;
        // The rest lies beyond the buffer: read straight into place, or passed over.
        if (bytes) {
            bytes->resize(qsizetype(count));
            if (ID3FileIO::ReadAt(FFile.Fd(), bytes->data() + buffered, rest, FOffset) != rest)
                return false;
        } else if (FOffset + rest > ID3FileIO::RegularFileSize(FFile.Fd())) {
            return false;
        }
        FOffset += rest;
        return true;
    }

private:
    static constexpr qsizetype MaxLine = qsizetype(1) << 20;
    static constexpr qsizetype Chunk = qsizetype(64) << 10;

    bool Fill() {
        FBuffer.remove(0, FAt);
        FAt = 0;
        const qsizetype had = FBuffer.size();
        FBuffer.resize(had + Chunk);
        const qint64 read = ID3FileIO::ReadAt(FFile.Fd(), FBuffer.data() + had, Chunk, FOffset);
        FBuffer.resize(had + qsizetype(qMax<qint64>(read, 0)));
        if (read <= 0)
            return false;
        FOffset += read;
        return true;
    }

    ID3FileIO::TFile FFile;
    QByteArray FBuffer;
    qsizetype FAt = 0;
    qint64 FOffset = 0; // of the file, where the buffer ends
};

// The head of a journal: its first record, read alone.
std::optional<QJsonObject> ReadHead(TRecordReader& reader) {
    QByteArray line;
    if (!reader.NextLine(line))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.value(u"k").toString() != u"run")
        return std::nullopt;
    return o;
}

} // namespace

QStringList TJournalledFile::Names() const {
    QStringList names{Before.Path};
    if (After)
        names.append(After->Path);
    if (!PendingMove.isEmpty())
        names.append(PendingMove);
    return names;
}

bool TJournalRun::KnownFormat() const {
    return Format >= 1 && Format <= JournalRecords::FormatVersion;
}

std::optional<TJournalRun> ReadJournalRun(const QString& fileName, bool withTags) {
    TRecordReader reader(fileName);
    if (!reader.IsOpen())
        return std::nullopt;
    const std::optional<QJsonObject> head = ReadHead(reader);
    if (!head)
        return std::nullopt;
    TJournalRun run;
    run.FileName = fileName;
    run.Id = QFileInfo(fileName).completeBaseName();
    run.Format = head->value(u"v").toInt(1);
    run.Operation = head->value(u"op").toString();
    run.Started = QDateTime::fromString(head->value(u"start").toString(), Qt::ISODateWithMs);
    for (const QJsonValue id : head->value(u"undoes").toArray())
        run.Undoes.append(id.toString());
    if (!run.KnownFormat())
        return run;
    run.Interrupted = run.Format >= 3;

    QHash<int, qsizetype> index; // file number -> position in run.Files
    QSet<qsizetype> unchanged;   // positions of the files the run announced and left alone
    QByteArray line;
    QByteArray tags;
    while (reader.NextLine(line)) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
        if (error.error != QJsonParseError::NoError)
            break;
        const qsizetype tagBytes = JournalRecords::TagBytesAfter(o, run.Format);
        if (tagBytes < 0 || !reader.Take(tagBytes, withTags ? &tags : nullptr))
            break; // torn within the tags that follow the line
        const QString kind = o.value(u"k").toString();
        if (kind == u"end") {
            run.Interrupted = false;
            break;
        }
        const int number = o.value(u"n").toInt(-1);
        if (kind == u"b") {
            auto state = JournalRecords::StateFrom(o, run.Format, withTags, tags);
            if (!state)
                break;
            TJournalledFile file{*state, std::nullopt, {}, !withTags || state->Consistent()};
            if (!index.contains(number)) {
                index.insert(number, run.Files.size());
                run.Files.append(std::move(file));
                continue;
            }
            // An announced file that changed before the run came to it: its state then.
            TJournalledFile& known = run.Files[index.value(number)];
            if (known.After)
                break;
            known = std::move(file);
            continue;
        }
        if (kind == u"u") {
            // Announced, then left alone by the run: nothing of it to undo. Its announcement
            // may have failed to reach the file.
            if (index.contains(number))
                unchanged.insert(index.value(number));
            continue;
        }
        if (!index.contains(number))
            break;
        TJournalledFile& file = run.Files[index.value(number)];
        if (kind == u"m") {
            file.PendingMove = o.value(u"to").toString();
        } else if (kind == u"a") {
            const auto state = JournalRecords::StateFrom(o, run.Format, false);
            if (!state)
                break;
            file.After = *state;
            file.PendingMove.clear();
        } else {
            break;
        }
    }
    for (qsizetype i = run.Files.size() - 1; i >= 0; --i)
        if (unchanged.contains(i))
            run.Files.removeAt(i);
    return run;
}

QList<TJournalFile> JournalFiles(const QString& folder) {
    QList<TJournalFile> files;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*") + JournalSuffix}, QDir::Files, QDir::Name)) {
        TJournalFile file;
        file.FileName = folder + u'/' + name;
        struct stat st {};
        if (::stat(QFile::encodeName(file.FileName).constData(), &st) != 0)
            continue;
        file.TimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        file.Size = st.st_size;
        TRecordReader reader(file.FileName);
        if (const auto head = ReadHead(reader))
            file.Started =
                QDateTime::fromString(head->value(u"start").toString(), Qt::ISODateWithMs);
        files.append(file);
    }
    // A journal without a head sorts as the oldest: it holds nothing to undo.
    std::stable_sort(files.begin(), files.end(), [](const TJournalFile& a, const TJournalFile& b) {
        if (a.Started.isValid() != b.Started.isValid())
            return !a.Started.isValid();
        if (a.Started != b.Started)
            return a.Started < b.Started;
        return a.TimeNs < b.TimeNs;
    });
    return files;
}

QList<TJournalRun> ListJournalRuns(const QString& folder) {
    QList<TJournalRun> runs;
    const QList<TJournalFile> files = JournalFiles(folder);
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        if (it->Started.isValid())
            if (auto run = ReadJournalRun(it->FileName, false))
                runs.append(std::move(*run));
    return runs;
}
