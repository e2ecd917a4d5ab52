/*
 * Carries out one HTTP HEAD or GET through libcurl, which is loaded at run time. Perform resets
 * the results, sets headers and options by role, and runs the blocking libcurl call on a worker
 * thread while the calling thread polls every WaitSlice, reporting bytes through OnDocData and
 * calling OnWait. A shared TTransfer links the threads: libcurl's callbacks stream the body,
 * enforce the size limit and same-server redirects, and stop on an abort request or a verdict from
 * the transfer watch. Afterwards the status, reason, length and received count are read, and any
 * failure becomes one sentence in FFailureText.
 */
#include "net/HttpClient.h"

#include "net/CurlLibrary.h"
#include "net/TransferText.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Header values that depend on the client's role.
struct THeaders {
    const char* UserAgent;
    const char* Accept;
    bool PragmaNoCache;
};

THeaders HeadersFor(THttpClientRole role) {
    static const char* const Images = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
    switch (role) {
    case THttpClientRole::DataUpdatePlain:
        return {"Mozilla/4.0 (compatible; ICS)", "*/*", true};
    case THttpClientRole::DataUpdateTls:
        return {"Mozilla/4.0", "*/*", false};
    case THttpClientRole::AppUpdatePlain:
        return {"Mozilla/4.0 (compatible; ICS)", Images, true};
    case THttpClientRole::AppUpdateTls:
        return {"Mozilla/4.0", Images, false};
    }
    // Reached only for a role value outside the listed cases.
    return {"Mozilla/4.0", "*/*", false};
}

// How often the waiting thread looks at the transfer and lets the window handle its events.
constexpr std::chrono::milliseconds WaitSlice{15};

int PortOf(const QUrl& url) {
    return url.port(url.scheme() == QStringLiteral("https") ? 443 : 80);
}

// A redirection is followed only to the server the request started on: a data file or an
// installer must come from where the options or the description said.
bool SameServer(const QUrl& from, const QUrl& to) {
    return from.scheme() == to.scheme() && from.host() == to.host() && PortOf(from) == PortOf(to);
}

// libcurl's messages name no full stop, and some name the milliseconds a connection took, which
// would make the same failure read differently each time.
QString AsSentence(QString text) {
    // Example: "Failed to connect after 21 ms" becomes "Failed to connect.".
    static const QRegularExpression duration(QStringLiteral(" after [0-9]+ ms"));
    text.remove(duration);
    text = text.trimmed();
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

} // namespace

// What the worker thread shares with the waiting one. The counters are atomic; everything else
// is written by the worker only and read after it has finished.
struct THttpClient::TTransfer {
    explicit TTransfer(const TTransferLimits& limits) : Watch(limits) {}

    QIODevice* Stream = nullptr;
    // -1 means no size limit.
    qint64 MaxBodySize = -1;
    // Points at the client's FAbort, which the progress callback polls.
    std::atomic<bool>* Abort = nullptr;
    // Atomic because the waiting thread reads it during the transfer.
    std::atomic<qint64> Received = 0;
    bool TooLarge = false;
    bool WriteFailed = false;
    int LastStatus = 0;
    QString LastReason;
    QUrl Current; // the address of the response that arrives
    // Set when a redirect was refused; TransportFailure explains the write error with it.
    QString RefusedRedirect;
    TTransferWatch Watch;
    // Stays GoOn until the watch decides to end the transfer.
    TTransferWatch::TVerdict Ended = TTransferWatch::TVerdict::GoOn;
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();

    // Any return other than the full count makes libcurl end the transfer with a write error.
    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<TTransfer*>(self);
        const qint64 n = static_cast<qint64>(size * count);
        // Example: limit 1000, 900 received, a 200-byte chunk gives 1100 > 1000, so the transfer
        // fails as too large.
        if (t->MaxBodySize >= 0 && t->Received + n > t->MaxBodySize) {
            t->TooLarge = true;
            return 0;
        }
        // For HEAD there is no stream, so bytes are only counted.
        if (t->Stream && t->Stream->write(data, n) != n) {
            t->WriteFailed = true;
            return 0;
        }
        t->Received += n;
        return static_cast<size_t>(n);
    }

    // Every response of a redirection chain starts with its status line; the last one counts.
    // The Location of a redirection is looked at before libcurl follows it.
    static size_t Header(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<TTransfer*>(self);
        const size_t n = size * count;
        const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            const QList<QByteArray> parts = line.split(' ');
            // Example: "HTTP/1.1 301 Moved Permanently" gives status 301 and reason "Moved
            // Permanently"; without a second space the reason is empty.
            t->LastStatus = parts.size() > 1 ? parts[1].toInt() : 0;
            const qsizetype reasonStart = line.indexOf(' ', line.indexOf(' ') + 1);
            t->LastReason =
                reasonStart < 0 ? QString() : QString::fromLatin1(line.mid(reasonStart + 1));
        } else if (t->LastStatus / 100 == 3 && line.toLower().startsWith("location:")) {
            const QUrl target = t->Current.resolved(
                QUrl(QString::fromLatin1(line.mid(qsizetype(sizeof("location:")) - 1).trimmed())));
            if (!SameServer(t->Current, target)) {
                t->RefusedRedirect = target.toString();
                // Returning a short count makes libcurl fail with a write error before it follows
                // the redirect.
                return 0;
            }
            // Later redirects and the reported address are compared against this target.
            t->Current = target;
        }
        return n;
    }

    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<TTransfer*>(self);
        // An abort request is checked before the watch, so a user stop is never reported as a
        // watch verdict.
        if (t->Abort->load())
            return 1;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - t->Start);
        // A verdict other than GoOn is kept for the failure text, and the nonzero return aborts
        // the transfer.
        t->Ended = t->Watch.Check(elapsed.count(), t->Received);
        return t->Ended == TTransferWatch::TVerdict::GoOn ? 0 : 1;
    }
};

THttpClient::THttpClient(THttpClientRole role) : FRole(role) {}

THttpClientRole THttpClient::RoleFor(const QString& url, THttpClientRole plain,
                                     THttpClientRole tls) {
    // A URL starting with https in any letter case gets the TLS role.
    return url.toLower().startsWith(QStringLiteral("https")) ? tls : plain;
}

bool THttpClient::Head() {
    return Perform(true);
}

bool THttpClient::Get() {
    return Perform(false);
}

bool THttpClient::Perform(bool head) {
    // Every result field is reset so nothing from the previous request survives a failure.
    FAbort = false;
    FStatusCode = 0;
    FReasonPhrase.clear();
    FFailureText.clear();
    FContentLength = -1;
    FRcvdCount = 0;

    QString loadError;
    const TCurlLibrary* const api = TCurlLibrary::Get(loadError);
    CURL* curl = api ? api->EasyInit() : nullptr;
    // Either the library failed to load or no handle was created; loadError carries the reason.
    if (!curl) {
        FFailureText = AsSentence(QStringLiteral("The HTTP client could not start: ") + loadError);
        return false;
    }
    const THeaders headers = HeadersFor(FRole);
    curl_slist* headerList = nullptr;
    headerList =
        api->SlistAppend(headerList, (QByteArray("Accept: ") + headers.Accept).constData());
    // libcurl adds this header itself on proxied requests; an empty value keeps it out.
    headerList =
        api->SlistAppend(headerList, headers.PragmaNoCache ? "Pragma: no-cache" : "Pragma:");

    // The transfer lives on this stack frame; the worker is joined before the frame ends.
    TTransfer transfer(Limits);
    transfer.Current = QUrl(URL);
    transfer.Stream = head ? nullptr : RcvdStream;
    transfer.MaxBodySize = MaxBodySize;
    transfer.Abort = &FAbort;

    const QByteArray url = URL.toUtf8();
    QByteArray proxy;
    if (!Proxy.isEmpty())
        proxy = (Proxy + u':' + (ProxyPort.isEmpty() ? QStringLiteral("80") : ProxyPort)).toUtf8();
    QByteArray caFile = CAFile.toLocal8Bit();
    // With no CA file configured, an environment variable may supply one.
    if (caFile.isEmpty())
        caFile = qgetenv("VARNHOLM_TEST_CA_FILE");
    // Zeroed so an empty buffer can be detected when libcurl writes no message.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    api->EasySetopt(curl, CURLOPT_URL, url.constData());
    api->EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api->EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Requests use HTTP/1.0 over IPv4 only.
    api->EasySetopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    api->EasySetopt(curl, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    api->EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api->EasySetopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(MaxRedirects));
    // The rate and the total time are watched by the progress function, which names the reason.
    api->EasySetopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(Limits.RateWindowSeconds));
    api->EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Status 400 or above ends with CURLE_HTTP_RETURNED_ERROR, which is handled as an answer of
    // the server.
    api->EasySetopt(curl, CURLOPT_FAILONERROR, 1L);
    api->EasySetopt(curl, CURLOPT_USERAGENT, headers.UserAgent);
    api->EasySetopt(curl, CURLOPT_HTTPHEADER, headerList);
    // An empty proxy also keeps the environment's proxy variables out: the options decide.
    api->EasySetopt(curl, CURLOPT_PROXY, proxy.constData());
    // An empty no-proxy list means no host bypasses the configured proxy.
    api->EasySetopt(curl, CURLOPT_NOPROXY, "");
    api->EasySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api->EasySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Peer and host names are verified, and TLS below 1.2 is refused.
    api->EasySetopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!caFile.isEmpty())
        api->EasySetopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (MaxBodySize >= 0)
        api->EasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxBodySize));
    api->EasySetopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
    api->EasySetopt(curl, CURLOPT_WRITEFUNCTION, &TTransfer::Write);
    api->EasySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    api->EasySetopt(curl, CURLOPT_HEADERFUNCTION, &TTransfer::Header);
    api->EasySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress reporting must be on, or the progress function that handles abort and watch is
    // never called.
    api->EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, &TTransfer::Progress);
    api->EasySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    api->EasySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    // The blocking call runs on a worker so this thread can keep the window responsive through
    // OnWait.
    std::packaged_task<CURLcode()> task([api, curl] { return api->EasyPerform(curl); });
    std::future<CURLcode> done = task.get_future();
    std::thread worker(std::move(task));
    qint64 reported = 0;
    while (done.wait_for(WaitSlice) != std::future_status::ready) {
        // Bytes are reported only when the count has changed since the last report.
        if (const qint64 received = transfer.Received; received != reported && OnDocData) {
            reported = received;
            FRcvdCount = received;
            OnDocData(received);
        }
        if (OnWait)
            OnWait();
    }
    // Joined before any of the transfer's non-atomic fields are read.
    worker.join();
    const CURLcode result = done.get();

    FRcvdCount = transfer.Received;
    // Reports the final count if the last poll missed it.
    if (FRcvdCount != reported && OnDocData)
        OnDocData(FRcvdCount);
    curl_off_t length = -1;
    // The content length stays -1 when libcurl does not know it.
    if (api->EasyGetinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        FContentLength = length;
    long status = 0;
    api->EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api->EasyCleanup(curl);
    api->SlistFreeAll(headerList);

    FStatusCode = static_cast<int>(status);
    FReasonPhrase = transfer.LastReason;
    // Success needs both a finished transfer and a 2xx status.
    if (result == CURLE_OK && FStatusCode >= 200 && FStatusCode < 300)
        return true;
    // The server did answer, for example with 404, which gives "The server answered 404 Not
    // Found.".
    if (result == CURLE_OK || result == CURLE_HTTP_RETURNED_ERROR) {
        FFailureText = AsSentence(QStringLiteral("The server answered ") +
                                  QString::number(FStatusCode) + u' ' + FReasonPhrase);
        return false;
    }
    // Not an answer of the server: the status code says nothing.
    FStatusCode = 0;
    FReasonPhrase.clear();
    FFailureText =
        TransportFailure(result, transfer,
                         QString::fromUtf8(*errorBuffer ? errorBuffer : api->EasyStrerror(result)));
    return false;
}

QString THttpClient::TransportFailure(int curlResult, const TTransfer& transfer,
                                      const QString& detail) const {
    const QString tooLarge = QStringLiteral("The file is too large: more than %1.")
                                 .arg(TransferText::SizeText(MaxBodySize));
    switch (curlResult) {
    case CURLE_ABORTED_BY_CALLBACK:
        // The watch's verdict explains the abort, and otherwise the stop came from FAbort.
        if (transfer.Ended != TTransferWatch::TVerdict::GoOn)
            return transfer.Watch.Reason(transfer.Ended);
        return QStringLiteral("The transfer was stopped.");
    case CURLE_WRITE_ERROR:
        // Write errors come from a refused redirect, from the size limit or from a failed stream
        // write.
        if (!transfer.RefusedRedirect.isEmpty())
            return QStringLiteral("The server redirected to another server (%1); only "
                                  "redirections within the same server are followed.")
                .arg(transfer.RefusedRedirect);
        return transfer.TooLarge ? tooLarge
                                 : QStringLiteral("The received data could not be stored.");
    case CURLE_FILESIZE_EXCEEDED:
        return tooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("The server redirected more than %1 times.").arg(MaxRedirects);
    case CURLE_OPERATION_TIMEDOUT:
        // Only the connect timeout is set in libcurl; other time limits abort through the progress
        // callback.
        return QStringLiteral("The server could not be reached: no connection within %1.")
            .arg(TransferText::Seconds(Limits.RateWindowSeconds));
    case CURLE_PEER_FAILED_VERIFICATION:
        return AsSentence(QStringLiteral("The server's certificate is not trusted: ") + detail);
    case CURLE_COULDNT_RESOLVE_PROXY:
        return AsSentence(QStringLiteral("The proxy server could not be reached: ") + detail);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return AsSentence(QStringLiteral("The server could not be reached: ") + detail);
    case CURLE_SSL_CONNECT_ERROR:
        return AsSentence(QStringLiteral("The secure connection failed: ") + detail);
    default:
        return AsSentence(QStringLiteral("The transfer failed: ") + detail);
    }
}

// Example: status 404 gives "Failed: 404 Not Found", while status 0 uses the failure text instead.
QString THttpClient::FailedStatusText() const {
    return QStringLiteral("Failed: ") +
           (FStatusCode != 0 ? QString::number(FStatusCode) + u' ' + FReasonPhrase : FFailureText);
}
