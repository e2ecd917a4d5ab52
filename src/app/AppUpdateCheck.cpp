/*
 * Checks for a newer version and downloads its installer. Check clears the last result, fetches
 * the update description and then the release notes it names through Fetch into in-memory buffers,
 * and compares versions. Download asks ExpectedSize for the size, streams the installer through
 * Fetch into a temporary file beside the target, compares its digest and then renames it into
 * place. Fetch either copies a file source or uses one of two HTTP clients, plain or TLS; their
 * callbacks, set in the constructor, keep the UI running and feed progress into FView only while
 * FDownloading is set. FChecking and FDownloading make Busy refuse overlapping work, and
 * FCancelled, set by Cancel, makes each running step end quietly.
 */
#include "app/AppUpdateCheck.h"

#include "BuildInfo.h"
#include "net/TransferText.h"
#include "net/WebSources.h"
#include "settings/OptionSet.h"
#include "support/TextFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Bytes read per step when copying a file source; between steps the UI handles its events and a
// download updates its view.
constexpr qint64 CopyBlockSize = 16384;
// An installer may take long on a slow line; the minimum rate still ends a stalled one.
constexpr int InstallerTimeLimitSeconds = 2 * 3600;

// The strongest digest the description gives; none: nothing to compare.
std::optional<std::pair<QCryptographicHash::Algorithm, QString>>
ExpectedDigest(const TUpdateDescription& d) {
    // Tried strongest first, so a description that gives both SHA-256 and MD5 is checked by
    // SHA-256 alone.
    if (!d.SHA256Hash.isEmpty())
        return std::pair{QCryptographicHash::Sha256, d.SHA256Hash};
    if (!d.SHA1Hash.isEmpty())
        return std::pair{QCryptographicHash::Sha1, d.SHA1Hash};
    if (!d.MD5Hash.isEmpty())
        return std::pair{QCryptographicHash::Md5, d.MD5Hash};
    return std::nullopt;
}

} // namespace

TAppUpdateCheck::TAppUpdateCheck(UiPort& ui) : FUi(ui) {
    // An empty variable counts as unset, so the built-in address applies.
    const QString fromEnvironment = qEnvironmentVariable("VARNHOLM_UPDATE_FILE_URL");
    UpdateFileURL =
        fromEnvironment.isEmpty() ? QString::fromUtf8(BuildInfo::UpdateFileURL) : fromEnvironment;
    UpdatePageURL = QString::fromUtf8(BuildInfo::UpdatePageURL);
    // Both clients share these callbacks. While a request waits, pending UI events run so that
    // Cancel can be clicked. During a download, the elapsed time is also ticked and received byte
    // counts go to the view; during a check the callbacks only keep the UI alive.
    for (THttpClient* client : {&FPlain, &FTls}) {
        client->OnWait = [this] {
            FUi.ProcessPendingEvents();
            if (FDownloading)
                Tick();
        };
        client->OnDocData = [this](qint64 count) {
            if (FDownloading)
                Received(count);
        };
    }
}

void TAppUpdateCheck::ApplyOptions(const TOptionSet& options) {
    // With the proxy off, the address is emptied and the port goes back to 80, and every later
    // request hands these values to the client.
    ProxyAddress = options.UseProxyServer ? options.ProxyAddress : QString();
    ProxyPort = options.UseProxyServer ? options.ProxyPort : QStringLiteral("80");
}

void TAppUpdateCheck::Abort() {
    // Both clients are stopped, because the caller does not know which one is in use.
    FPlain.Abort();
    FTls.Abort();
}

void TAppUpdateCheck::Changed() {
    if (OnViewChanged)
        OnViewChanged();
}

QString TAppUpdateCheck::DownloadFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Downloaded Installations");
    return QFileInfo(folder).isDir() ? folder : QDir::tempPath();
}

bool TAppUpdateCheck::Fetch(const QString& source, QIODevice& into, qint64 maxSize,
                            QString& failure) {
    // Cleared first so that a caller reusing one failure variable for several fetches never sees
    // an older reason.
    failure.clear();
    QString status;
    // There are three routes: a file source is copied; a text that is neither a file source nor a
    // URL is shown at once with failure left empty; a URL goes to the TLS client for https and to
    // the plain client otherwise. status holds the short text for the download view, and failure
    // holds the sentence for the message.
    if (IsFileSource(source)) {
        failure = CopyFileSource(FileSourcePath(source), into, maxSize);
        status = QStringLiteral("Failed: ") + failure;
    } else if (!IsURL(source)) {
        FUi.ShowMessage(UiPort::MessageKind::Error, InvalidSourceMessage(source));
        return false;
    } else {
        THttpClient& client = IsHTTPSURL(source) ? FTls : FPlain;
        client.Proxy = ProxyAddress;
        client.ProxyPort = ProxyPort;
        // Limits are reset on each call because one client serves both checks and downloads; only
        // a download widens the total time, to 7200 seconds.
        client.Limits = TTransferLimits::Defaults();
        if (FDownloading)
            client.Limits.TotalSeconds = InstallerTimeLimitSeconds;
        client.URL = source;
        client.RcvdStream = &into;
        client.MaxBodySize = maxSize;
        const bool ok = client.Get();
        // Cleared after the request so the client keeps no pointer to the caller's buffer or file,
        // which ends with the caller's scope.
        client.RcvdStream = nullptr;
        if (!ok) {
            failure = client.FailureText();
            status = client.FailedStatusText();
        }
    }
    // A cancelled download has said so already.
    if (FCancelled)
        failure.clear();
    // Only a download shows the failure in its view; a check passes it back through failure alone.
    if (!failure.isEmpty() && FDownloading) {
        FView.Status = status;
        Changed();
    }
    // A cancelled transfer returns false with an empty failure, so callers show no second message.
    return failure.isEmpty() && !FCancelled;
}

QString TAppUpdateCheck::CopyFileSource(const QString& path, QIODevice& into, qint64 maxSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString());
    qint64 copied = 0;
    // An empty read ends the loop both at the end of the file and on a read error; the error check
    // after the loop tells the two apart.
    for (QByteArray block; !(block = file.read(CopyBlockSize)).isEmpty();) {
        FUi.ProcessPendingEvents();
        if (FDownloading) {
            Tick();
            // Returns no reason, since the cancel already showed its own message.
            if (FCancelled)
                return {};
        }
        copied += block.size();
        // The total is checked before the block is written, so an oversized source never lands
        // whole. With maxSize 1048576, exactly 64 blocks fit; a 1048577-byte file fails on its
        // 65th block, which holds one byte.
        if (copied > maxSize)
            return QStringLiteral("The file is too large: more than %1.")
                .arg(TransferText::SizeText(maxSize));
        if (into.write(block) != block.size())
            return QStringLiteral("The received data could not be stored.");
        // Received takes the running total, not the block size.
        if (FDownloading)
            Received(copied);
    }
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString());
    // Zero bytes copied counts as a failure, so an empty file never passes as a description or an
    // installer.
    return copied == 0 ? QStringLiteral("The file %1 is empty.").arg(path) : QString();
}

bool TAppUpdateCheck::Execute(bool noMessages) {
    // The window keeps handling events while it waits: a second check meanwhile would reuse
    // the clients of the running request.
    if (Busy())
        return false;
    // FChecking brackets the whole of Check, so Busy stays true through its fetches and through
    // any message that ReportNoNewVersion shows.
    FChecking = true;
    const bool newer = Check(noMessages);
    FChecking = false;
    return newer;
}

bool TAppUpdateCheck::Check(bool noMessages) {
    // Every result is reset before fetching, so a failed check leaves nothing from a previous one.
    FDescription = TUpdateDescription();
    FReleaseNotes.clear();
    FDescriptionFailed = false;
    FDescriptionFailure.clear();
    FCancelled = false;
    QString failure;
    // An empty address skips the fetch: FDescription stays empty and FDescriptionFailed stays
    // false, so only the configured page can be offered.
    if (!UpdateFileURL.isEmpty()) {
        QByteArray text;
        QBuffer buffer(&text);
        buffer.open(QIODevice::WriteOnly);
        if (Fetch(UpdateFileURL, buffer, MaxDescriptionSize, failure)) {
            FDescription = ReadUpdateDescription(text, QStringLiteral("Quenlor"));
        } else {
            FDescriptionFailed = true;
            if (!failure.isEmpty())
                FDescriptionFailure =
                    QStringLiteral("The update information could not be fetched. ") + failure;
            // The reason doubles as the release notes, so the notification shows why nothing was
            // found.
            FReleaseNotes = FDescriptionFailure;
        }
    }
    // A page named by the description wins; the configured page only fills a gap.
    if (FDescription.UpdatePageURL.isEmpty())
        FDescription.UpdatePageURL = UpdatePageURL;
    if (!FDescription.ReadmeFileURL.isEmpty()) {
        QByteArray notes;
        QBuffer buffer(&notes);
        buffer.open(QIODevice::WriteOnly);
        // A failure here changes only the notes text; the outcome still depends on the version
        // alone.
        if (Fetch(FDescription.ReadmeFileURL, buffer, MaxDescriptionSize, failure))
            FReleaseNotes = TextFile::Decode(notes);
        else if (!failure.isEmpty())
            FReleaseNotes = QStringLiteral("The release notes could not be fetched. ") + failure;
    }
    if (IsNewerVersion(Version, FDescription.Version))
        return true;
    if (!noMessages)
        ReportNoNewVersion();
    return false;
}

void TAppUpdateCheck::ReportNoNewVersion() {
    // Saying "no advertised versions" when nothing could be asked would be a failure told as an
    // answer: the one message says why the fetch failed, and offers the update page.
    if (FDescriptionFailed) {
        // An empty reason means it was shown already (an invalid source), so nothing more is said.
        if (FDescriptionFailure.isEmpty())
            return;
        if (FDescription.UpdatePageURL.isEmpty())
            FUi.ShowMessage(UiPort::MessageKind::Error, FDescriptionFailure);
        else if (FUi.AskYesNo(FDescriptionFailure +
                              QStringLiteral("\nDo you want to open the update web page?")) &&
                 OpenWebPage)
            OpenWebPage(FDescription.UpdatePageURL);
        return;
    }
    // A plain notice is shown when a version is advertised but is not newer, or when there is no
    // page to offer. The page is offered only when the description names no version and a page is
    // known.
    if (!FDescription.Version.isEmpty() || FDescription.UpdatePageURL.isEmpty())
        FUi.ShowMessage(UiPort::MessageKind::Information,
                        QStringLiteral("There are no new versions available."));
    else if (FUi.AskYesNo(QStringLiteral("There are no advertised versions available.\nDo you "
                                         "want to open the update web page?")))
        if (OpenWebPage)
            OpenWebPage(FDescription.UpdatePageURL);
}

QString TAppUpdateCheck::Download(const QString& folder) {
    const QString source = FDescription.DownloadFileURL;
    QString error;
    // A local non-UNC source takes its name from the file path, and anything else goes through
    // GetFileNameFromSource; a name that IsPlainFileName rejects is reported as an invalid source.
    QString name = IsFileSource(source) && !IsUNCPath(source)
                       ? QFileInfo(FileSourcePath(source)).fileName()
                       : GetFileNameFromSource(source, error);
    if (error.isEmpty() && !IsPlainFileName(name))
        error = InvalidSourceMessage(source);
    if (!error.isEmpty()) {
        FUi.ShowMessage(UiPort::MessageKind::Error, error);
        return {};
    }
    // An installer that cannot be checked is not fetched at all: it would run as it came.
    const auto digest = ExpectedDigest(FDescription);
    // The digest is checked before any file is created, so a missing digest leaves nothing on
    // disk; the view still names the file and the reason.
    if (!digest) {
        FView = TTransferView();
        FView.File = name;
        FView.Status = QStringLiteral("Failed: no digest to check the file against");
        Changed();
        FUi.ShowMessage(UiPort::MessageKind::Error,
                        QStringLiteral("The new version is not downloaded: the update information "
                                       "gives no digest (SHA-256, SHA-1 or MD5) to check the "
                                       "installer against."));
        return {};
    }
    // Written beside its final name and put there only once it is whole and verified.
    const QString path = folder + u'/' + name;
    // QTemporaryFile replaces XXXXXX with unique characters. For "setup.exe" in "/tmp", data goes
    // to "/tmp/.setup.exe.<unique>" and is later renamed to "/tmp/setup.exe" within the same
    // folder.
    QTemporaryFile file(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        FUi.ShowMessage(UiPort::MessageKind::Error, file.errorString());
        return {};
    }
    FDownloading = true;
    FCancelled = false;
    FView = TTransferView();
    FView.File = name;
    QString failure;
    // A result of -1 means cancelled or aborted; the short-circuit below then skips the fetch.
    const qint64 expected = ExpectedSize(source, failure);
    const bool web = !IsFileSource(source);
    FView.Status = web && !ProxyAddress.isEmpty()
                       ? QStringLiteral("Downloading file using proxy server (") + ProxyAddress +
                             u':' + ProxyPort + u')'
                       : QStringLiteral("Downloading file");
    // A negative size is shown as a maximum of 0.
    FView.FileMaximum = std::max<qint64>(expected, 0);
    FView.Transfer = TransferText::Transfer(0, FView.FileMaximum);
    FView.CancelEnabled = true;
    FView.StartClock();
    Changed();
    // The steps run in order: size, fetch, cancel check, flush. The flush ensures that the file
    // size and the hash, both read through the same file, see every byte.
    const bool fetched = expected >= 0 && Fetch(source, file, MaxInstallerSize, failure) &&
                         !FCancelled && file.flush();
    // The view is finished whether or not the fetch succeeded. Tick(true) forces the last time
    // update, and the position is set to the maximum so the bar shows full.
    FView.Transfer = TransferText::Transfer(file.size(), FView.FileMaximum);
    FView.CancelEnabled = false;
    Tick(true);
    FView.FilePosition = FView.FileMaximum;
    Changed();
    // Cleared only after the final view update, because the client callbacks feed the view only
    // while it is set.
    FDownloading = false;
    if (!fetched) {
        if (!failure.isEmpty())
            FUi.ShowMessage(UiPort::MessageKind::Error,
                            QStringLiteral("The new version could not be downloaded. ") + failure);
        return {};
    }
    // The hash reads the file from the start. The comparison ignores case and the blanks around
    // the advertised digest.
    QCryptographicHash hash(digest->first);
    file.seek(0);
    hash.addData(&file);
    if (QString::fromLatin1(hash.result().toHex())
            .compare(digest->second.trimmed(), Qt::CaseInsensitive) != 0) {
        FUi.ShowMessage(UiPort::MessageKind::Error,
                        QStringLiteral("The downloaded file is corrupted."));
        return {};
    }
    // fsync runs before rename so the data is on disk before the final name appears. On any return
    // before autoRemove is turned off, QTemporaryFile deletes the partial file.
    if (::fsync(file.handle()) != 0 || std::rename(QFile::encodeName(file.fileName()).constData(),
                                                   QFile::encodeName(path).constData()) != 0) {
        FUi.ShowMessage(UiPort::MessageKind::Error,
                        QStringLiteral("The downloaded file could not be stored."));
        return {};
    }
    // Turned off only after the rename, since the file now lives under its final name.
    file.setAutoRemove(false);
    return path;
}

qint64 TAppUpdateCheck::ExpectedSize(const QString& source, QString& failure) {
    if (IsFileSource(source)) {
        const QFileInfo info(FileSourcePath(source));
        // A missing local file gives 0 here; the copy in Fetch then reports why.
        return info.isFile() ? info.size() : 0;
    }
    THttpClient& client = IsHTTPSURL(source) ? FTls : FPlain;
    client.Proxy = ProxyAddress;
    client.ProxyPort = ProxyPort;
    client.URL = source;
    client.RcvdStream = nullptr;
    FView.Status = QStringLiteral("Getting file information");
    Changed();
    // A server that does not answer HEAD may still serve the file; only a stop ends here.
    const bool ok = client.Head();
    // Only a cancel or a client abort stops the download. A failed HEAD otherwise, or one without
    // a length, falls back to UnknownSize for the view's maximum.
    if (FCancelled)
        return -1;
    if (!ok && client.Aborted()) {
        failure = client.FailureText();
        return -1;
    }
    return ok && client.ContentLength() > 0 ? client.ContentLength() : UnknownSize;
}

void TAppUpdateCheck::Received(qint64 count) {
    // count is the running total of bytes received so far.
    FView.FilePosition = count;
    FView.Transfer = TransferText::Transfer(count, FView.FileMaximum);
    Changed();
}

void TAppUpdateCheck::Tick(bool force) {
    // FView.Tick decides whether the shown time changed; force is used for the final update.
    if (FView.Tick(FView.FilePosition, FView.FileMaximum, force))
        Changed();
}

void TAppUpdateCheck::CancelButtonClick() {
    // Ignored outside a download and after Cancel was disabled, so a late click cannot cancel a
    // finished or already-cancelled transfer.
    if (!FDownloading || !FView.CancelEnabled)
        return;
    if (!FUi.AskYesNo(QStringLiteral("Do you want to cancel the download?")))
        return;
    // Set before the clients are stopped, so the Fetch that is still running sees the cancellation
    // when its request returns and clears its failure text.
    FCancelled = true;
    Abort();
    FPlain.Close();
    FTls.Close();
    FView.CancelEnabled = false;
    Changed();
    FUi.ShowMessage(UiPort::MessageKind::Error, QStringLiteral("The update was not completed."));
}

void TAppUpdateCheck::DownloadButtonClick() {
    if (Busy() || !DownloadEnabled())
        return;
    // Download has already shown the reason for any failure, so an empty path just ends here.
    const QString path = Download(DownloadFolder());
    if (path.isEmpty())
        return;
    FUi.ShowMessage(UiPort::MessageKind::Information,
                    QStringLiteral("The application will close to start the update."));
    // The window closes before the installer is handed over.
    if (OnClose)
        OnClose();
    if (StartInstaller)
        StartInstaller(path);
}

void TAppUpdateCheck::OpenWebPageButtonClick() {
    if (OpenWebPage && !FDescription.UpdatePageURL.isEmpty())
        OpenWebPage(FDescription.UpdatePageURL);
}
