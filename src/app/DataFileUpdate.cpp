/*
 * Carries out the data file update that the window shows and cancels. Run sizes every checked
 * entry before fetching any, so that the overall progress total is known, then fetches each sized
 * entry over HTTP or by copying a file source, and Replace stores it in the data folder only when
 * its bytes differ and pass the kind check. One client serves plain addresses and one serves
 * HTTPS; both report received bytes to Received, and their waits pump pending UI events, so
 * CancelButtonClick can run mid-transfer and set FCancelled, which each step checks. Every change
 * to FView goes through Changed, and each job's Failure text is gathered by Summarize at the end.
 */
#include "app/DataFileUpdate.h"

#include "net/TransferText.h"
#include "net/WebSources.h"
#include "refdata/DataFileCheck.h"
#include "refdata/DataFileNames.h"
#include "refdata/FlatFile.h"
#include "refdata/ReferenceData.h"
#include "settings/OptionSet.h"
#include "support/Error.h"
#include "support/LogFile.h"
#include "support/TextFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr qint64 CopyBlockSize = 16384;
constexpr int FileLabelLength = 60;

const QString Success =
    QStringLiteral("The update has been completed successfully. All files are up-to-date.");
const QString NotComplete = QStringLiteral(
    "The update has not been completed successfully. One or more files may not be up-to-date.");
const QString TooLarge = QStringLiteral("The file is too large: more than %1.");

// "MP3Genres.def" is backed up as "MP3Genres.~def", a name without extension as "name.~".
QString BackupName(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot at or before the last slash belongs to a folder, so "data.d/list" becomes
    // "data.d/list.~"; a bare name with no slash and no dot has both indexes at -1 and lands here
    // too.
    if (dot <= slash)
        return fileName + QStringLiteral(".~");
    return fileName.left(dot + 1) + u'~' + fileName.mid(dot + 1);
}

// The local name of a source; empty (and the invalid-source message) when it has none that can
// safely be joined to the data folder.
QString LocalNameOf(const QString& source, QString& error) {
    QString name;
    // A local, non-UNC file source takes the file name of its path; web and UNC sources go through
    // GetFileNameFromSource, which fills error itself.
    if (IsFileSource(source) && !IsUNCPath(source)) {
        error.clear();
        name = QFileInfo(FileSourcePath(source)).fileName();
    } else {
        name = GetFileNameFromSource(source, error);
    }
    // Any name that IsPlainFileName refuses becomes the invalid-source message, and the caller
    // gets an empty name.
    if (error.isEmpty() && !IsPlainFileName(name))
        error = InvalidSourceMessage(source);
    return error.isEmpty() ? name : QString();
}

} // namespace

TDataFileUpdate::TDataFileUpdate(UiPort& ui, const TOptionSet& options, const TFlatFile& updateList,
                                 TReferenceData& referenceData, TActivityLog& log)
    : FUi(ui), FOptions(options), FUpdateList(updateList), FReferenceData(referenceData),
      FLog(log) {
    // Both clients get the same size cap and callbacks: OnDocData passes the byte count received
    // so far in the current file, and OnWait pumps pending UI events, which is what lets the
    // Cancel button be clicked during a transfer.
    for (THttpClient* client : {&FPlain, &FTls}) {
        client->MaxBodySize = MaxDataFileSize;
        client->OnDocData = [this](qint64 count) { Received(count); };
        client->OnWait = [this] {
            FUi.ProcessPendingEvents();
            Tick();
        };
    }
}

void TDataFileUpdate::Changed() {
    if (OnViewChanged)
        OnViewChanged();
}

THttpClient& TDataFileUpdate::ClientFor(const QString& url) {
    return IsHTTPSURL(url) ? FTls : FPlain;
}

bool TDataFileUpdate::HasCheckedEntries() const {
    return std::any_of(FOptions.UpdateDataFiles.begin(), FOptions.UpdateDataFiles.end(),
                       [](const TCheckListItem& item) { return item.Checked; });
}

bool TDataFileUpdate::Run() {
    // A second Run started from an event pass inside a running one returns false at once.
    if (FRunning)
        return false;
    // Nothing to fetch is not an update that succeeded: say where entries are set up.
    if (!HasCheckedEntries()) {
        FView = TTransferView();
        FView.Status = QStringLiteral("-");
        Changed();
        FUi.ShowMessage(UiPort::MessageKind::Warning,
                        QStringLiteral("No data file is set up for updating. The files to update "
                                       "are checked on the Options page \"Update Data Files\", "
                                       "which lists the entries of the update list %1.")
                            .arg(FUpdateList.FileName()));
        return false;
    }
    FRunning = true;
    FCancelled = false;
    // Proxy, limits and certificate file are copied into both clients on every run, from the
    // options as they stand at that moment.
    for (THttpClient* client : {&FPlain, &FTls}) {
        client->Proxy = FOptions.UseProxyServer ? FOptions.ProxyAddress : QString();
        client->ProxyPort = FOptions.UseProxyServer ? FOptions.ProxyPort : QStringLiteral("80");
        client->Limits = Limits;
        client->CAFile = CAFile;
    }
    FView = TTransferView();
    FUi.SetCursor(UiPort::Cursor::Background);
    FView.CancelEnabled = true;
    FView.StartClock();
    Changed();

    // Every checked entry is sized before any is fetched. A size of 0 with no failure text means
    // the source reported an empty file, which then counts as a failure.
    std::vector<TDataFileData> jobs;
    for (const TCheckListItem& item : FOptions.UpdateDataFiles) {
        if (!item.Checked)
            continue;
        const QString data = FUpdateList.GetValueData(item.Text);
        const qsizetype bar = data.indexOf(u'|');
        TDataFileData job;
        job.DisplayName = item.Text;
        job.UpdateURL = bar < 0 ? data : data.left(bar);
        job.OutputFileName = bar < 0 ? QString() : data.mid(bar + 1);
        job.FileSize = GetRemoteFileSize(job);
        if (job.FileSize == 0 && job.Failure.isEmpty())
            job.Failure = QStringLiteral("The file is empty.");
        jobs.push_back(job);
    }
    // On cancel, CancelButtonClick has already shown its message and reset the cursor, so Run
    // returns without a summary.
    if (FCancelled) {
        FRunning = false;
        return false;
    }

    for (const TDataFileData& job : jobs)
        FView.OverallMaximum += job.FileSize;
    Changed();
    // Entries with size 0 are skipped; any fetch that does not end Replaced, including Unchanged,
    // sets FileSize to 0, so ReloadTables reads again only the files that were actually replaced.
    for (TDataFileData& job : jobs) {
        if (job.FileSize > 0 && UpdateFileFromWeb(job) != TFetch::Replaced)
            job.FileSize = 0;
    }
    // The forced tick and the full overall position make the bar end at its total even when a size
    // was estimated or a fetch failed.
    Tick(true);
    FView.OverallPosition = FView.OverallMaximum;
    Changed();
    if (FCancelled) {
        FRunning = false;
        return false;
    }
    FView.CancelEnabled = false;
    // OverallMaximum stays 0 when no entry could be sized, and then no table is read again.
    if (FView.OverallMaximum > 0) {
        FView.Speed = QStringLiteral("0 KB/sec");
        FView.Status = QStringLiteral("Converting file");
        FView.RemainingTime = QStringLiteral("00:00:00");
        Changed();
        FView.File = QStringLiteral("-");
        FView.Status = QStringLiteral("-");
        Changed();
        ReloadTables(jobs);
    }
    const bool complete = Summarize(jobs);
    FUi.SetCursor(UiPort::Cursor::Normal);
    FRunning = false;
    return complete;
}

// A fetch that failed leaves an old file in place: the update is not complete. Each such entry
// is named with its reason, in the message and in the activity log.
bool TDataFileUpdate::Summarize(const std::vector<TDataFileData>& jobs) {
    // An Unchanged entry has no failure text and counts as up to date.
    QStringList failed;
    for (const TDataFileData& job : jobs) {
        if (job.Failure.isEmpty())
            continue;
        failed.append(job.DisplayName + QStringLiteral(": ") + job.Failure);
        FLog.SetLogText(QStringLiteral("Data file not updated // Entry=") + job.DisplayName +
                        QStringLiteral(" // Source=") + job.UpdateURL + QStringLiteral(" // ") +
                        job.Failure);
    }
    if (failed.isEmpty())
        FUi.ShowMessage(UiPort::MessageKind::Information, Success);
    else
        FUi.ShowMessage(UiPort::MessageKind::Error, NotComplete + u'\n' + failed.join(u'\n'));
    return failed.isEmpty();
}

// Only the artist-exception and genre files feed loaded tables; any other output name is skipped.
// An Initialize error is shown but does not make the update incomplete.
void TDataFileUpdate::ReloadTables(const std::vector<TDataFileData>& jobs) {
    for (const TDataFileData& job : jobs) {
        if (job.FileSize <= 0)
            continue;
        TFlatFile* table = nullptr;
        if (job.OutputFileName == DataFileNames::MP3ArtistExceptions)
            table = &FReferenceData.ArtistExceptionsFile();
        else if (job.OutputFileName == DataFileNames::MP3Genres)
            table = &FReferenceData.GenresFile();
        if (!table)
            continue;
        try {
            table->Initialize();
        } catch (const TError& e) {
            FUi.ShowMessage(UiPort::MessageKind::Error, e.Message());
        }
    }
}

qint64 TDataFileUpdate::GetRemoteFileSize(TDataFileData& job) {
    if (FCancelled)
        return 0;
    const QString& source = job.UpdateURL;
    QString error;
    // LocalName is set here and used later by Replace, so sizing has to come before fetching.
    job.LocalName = LocalNameOf(source, error);
    if (!error.isEmpty()) {
        FUi.ShowMessage(UiPort::MessageKind::Error, error);
        job.Failure =
            source.isEmpty() ? QStringLiteral("The update list gives no source for it.") : error;
        return 0;
    }
    if (IsFileSource(source)) {
        const QFileInfo info(FileSourcePath(source));
        if (info.isFile() && info.isReadable())
            return info.size();
        job.Failure = QStringLiteral("The file %1 cannot be read.").arg(info.filePath());
        return 0;
    }
    THttpClient& client = ClientFor(source);
    client.URL = source;
    client.RcvdStream = nullptr;
    FView.File = TransferText::ShortenedInTheMiddle(source, FileLabelLength);
    FView.Status = QStringLiteral("Getting file information");
    Changed();
    if (!client.Head()) {
        job.Failure = client.FailureText();
        return 0;
    }
    // With no Content-Length the size of the current local copy stands in, else UnknownSize: a
    // server that sends no length for MP3Genres.def whose local copy has 12000 bytes gives 12000.
    // A length of 0 is returned as 0, and Run then marks the entry empty.
    if (client.ContentLength() >= 0)
        return client.ContentLength();
    const QFileInfo local(FReferenceData.DataFolder() + job.LocalName);
    return local.isFile() && local.size() > 0 ? local.size() : UnknownSize;
}

TDataFileUpdate::TFetch TDataFileUpdate::UpdateFileFromWeb(TDataFileData& job) {
    if (FCancelled)
        return TFetch::Failed;
    const QString& url = job.UpdateURL;
    FView.File = TransferText::ShortenedInTheMiddle(url, FileLabelLength);
    FView.Status = QStringLiteral("Downloading file");
    const bool web = !IsFileSource(url);
    if (web && !ClientFor(url).Proxy.isEmpty())
        FView.Status = QStringLiteral("Downloading file using proxy server (") +
                       ClientFor(url).Proxy + u':' + ClientFor(url).ProxyPort + u')';
    // Received adds the difference from FilePosition to the overall position, so FilePosition must
    // start at 0 for each file: reports of 4000 and then 10000 bytes add 4000 and then 6000.
    FView.FilePosition = 0;
    FView.FileMaximum = job.FileSize;
    Changed();

    QByteArray body;
    const bool fetched = web ? FetchFromWeb(url, body, job.Failure)
                             : CopyFileSource(FileSourcePath(url), body, job.Failure);
    FView.FilePosition = FView.FileMaximum;
    Changed();
    // A cancelled fetch returns Failed without touching the data file, whatever bytes arrived.
    if (FCancelled)
        return TFetch::Failed;
    return fetched ? Replace(job, body) : TFetch::Failed;
}

void TDataFileUpdate::ShowFailedStatus(const QString& status) {
    FView.Status = status;
    Changed();
}

bool TDataFileUpdate::FetchFromWeb(const QString& url, QByteArray& body, QString& failure) {
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    THttpClient& client = ClientFor(url);
    client.URL = url;
    client.RcvdStream = &buffer;
    const bool ok = client.Get();
    // The buffer lives only in this call, so the client's stream is cleared again before
    // returning.
    client.RcvdStream = nullptr;
    if (!ok) {
        failure = client.FailureText();
        ShowFailedStatus(client.FailedStatusText());
        return false;
    }
    // The final count brings the file and overall positions up to the bytes actually received.
    Received(client.RcvdCount());
    return true;
}

bool TDataFileUpdate::CopyFileSource(const QString& path, QByteArray& body, QString& failure) {
    QFile source(path);
    const auto fail = [&failure, this](const QString& reason) {
        failure = reason;
        ShowFailedStatus(QStringLiteral("Failed: ") + reason);
        return false;
    };
    if (!source.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("The file %1 cannot be read: %2.").arg(path, source.errorString()));
    ShowTransfer();
    // Reads 16384-byte blocks and pumps UI events before each one, so Cancel can take effect
    // between blocks; a cancel returns false with no failure text, and Run's own check handles it.
    for (;;) {
        FUi.ProcessPendingEvents();
        Tick();
        const QByteArray block = source.read(CopyBlockSize);
        if (FCancelled)
            return false;
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            return fail(
                QStringLiteral("The file %1 cannot be read: %2.").arg(path, source.errorString()));
        // An empty read with no error is the end of the file.
        if (block.isEmpty())
            return true;
        body.append(block);
        // A body of exactly MaxDataFileSize is accepted; the first block that takes it past the
        // cap fails the copy.
        if (body.size() > MaxDataFileSize)
            return fail(TooLarge.arg(TransferText::SizeText(MaxDataFileSize)));
        Received(body.size());
    }
}

void TDataFileUpdate::Received(qint64 countInFile) {
    // countInFile is cumulative within the current file, not a count of new bytes.
    FView.OverallPosition += countInFile - FView.FilePosition;
    FView.FilePosition = countInFile;
    ShowTransfer();
    Changed();
}

void TDataFileUpdate::ShowTransfer() {
    // The transfer text is only shown against a nonzero total.
    if (FView.OverallMaximum > 0)
        FView.Transfer = TransferText::Transfer(FView.OverallPosition, FView.OverallMaximum);
}

TDataFileUpdate::TFetch TDataFileUpdate::Replace(TDataFileData& job, const QByteArray& body) {
    const QString fileName = FReferenceData.DataFolder() + job.LocalName;
    const auto fail = [&job, this](const QString& reason) {
        job.Failure = reason;
        ShowFailedStatus(QStringLiteral("Failed: ") + reason);
        return TFetch::Failed;
    };
    QFile old(fileName);
    const bool oldExists = old.exists();
    QByteArray oldBytes;
    if (oldExists) {
        if (!old.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The data file %1 cannot be read: %2.")
                            .arg(fileName, old.errorString()));
        oldBytes = old.readAll();
        old.close();
        // Identical SHA-256 hashes mean Unchanged: nothing is written, no backup is made and no
        // failure is recorded.
        if (QCryptographicHash::hash(oldBytes, QCryptographicHash::Sha256) ==
            QCryptographicHash::hash(body, QCryptographicHash::Sha256))
            return TFetch::Unchanged;
    }
    // The kind check runs before any write, so a rejected download leaves both the old file and
    // its old backup as they were.
    const QString defect =
        DataFileCheck::Defect(body, DataFileCheck::KindOf(job.LocalName, job.OutputFileName));
    if (!defect.isEmpty())
        return fail(defect);
    QString error;
    // The backup is written before the new file; if it fails, the old data file stays in place.
    if (oldExists && !TextFile::WriteAtomically(BackupName(fileName), oldBytes, &error))
        return fail(
            QStringLiteral("The backup of the data file could not be written: %1.").arg(error));
    if (!TextFile::WriteAtomically(fileName, body, &error))
        return fail(QStringLiteral("The data file could not be written: %1.").arg(error));
    return TFetch::Replaced;
}

void TDataFileUpdate::Tick(bool force) {
    // FView.Tick reports whether the view changed, and only then is the window notified; force is
    // passed for the final tick.
    if (FView.Tick(FView.OverallPosition, FView.OverallMaximum, force))
        Changed();
}

void TDataFileUpdate::CancelButtonClick() {
    // Cancel is ignored once Run has disabled it for reading the tables again.
    if (!FRunning || !FView.CancelEnabled)
        return;
    if (!FUi.AskYesNo(QStringLiteral("Do you want to cancel the download?")))
        return;
    FCancelled = true;
    // Either client may be in the middle of a transfer, so both are aborted and closed.
    FPlain.Abort();
    FTls.Abort();
    FPlain.Close();
    FTls.Close();
    FView.CancelEnabled = false;
    Changed();
    FUi.ShowMessage(UiPort::MessageKind::Error, QStringLiteral("The update was not completed."));
    FUi.SetCursor(UiPort::Cursor::Normal);
    if (OnClose)
        OnClose();
}
