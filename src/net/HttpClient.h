#pragma once

#include "net/TransferLimits.h"

#include <QString>
#include <atomic>
#include <functional>

class QIODevice;

// The four ways the program talks to web servers: the data file update and the application
// update, each with a plain and a TLS client. They differ only in the request headers.
enum class THttpClientRole { DataUpdatePlain, DataUpdateTls, AppUpdatePlain, AppUpdateTls };

// A small synchronous HTTP(S) client. A request runs on a worker thread while the calling
// thread waits in a loop that calls OnWait (the window keeps handling its events there), so a
// Cancel button can call Abort() in the middle of a transfer. The body goes into RcvdStream,
// which the caller must leave alone until the request returns; OnDocData runs on the calling
// thread with the number of body bytes received so far.
//
// Requests are HTTP/1.0 over IPv4, follow at most 5 redirections that stay on the server they
// started on (same scheme, host and port), end as Limits says, and verify the server's
// certificate against the system's trust store. A response with an error status is a failure.
class THttpClient {
public:
    static constexpr int MaxRedirects = 5;

    explicit THttpClient(THttpClientRole role);
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Picks the TLS or the plain client of a pair for an address.
    static THttpClientRole RoleFor(const QString& url, THttpClientRole plain, THttpClientRole tls);

    QString URL;
    QString Proxy; // empty: a direct connection
    QString ProxyPort = QStringLiteral("80");
    QIODevice* RcvdStream = nullptr; // may be none; the body is then dropped
    qint64 MaxBodySize = -1;         // a larger body fails the request; -1: no limit
    TTransferLimits Limits = TTransferLimits::Defaults();
    // A PEM file of trusted certificate authorities used instead of the system's store. Empty:
    // the environment variable VARNHOLM_TEST_CA_FILE when set (tests serve their own CA),
    // else the system's store.
    QString CAFile;

    std::function<void(qint64 rcvdCount)> OnDocData;
    std::function<void()> OnWait;

    // True when the answer has a success status. After a failure FailureText() says why; an
    // answer of the server also leaves its status line in StatusCode and ReasonPhrase, any other
    // failure (no connection, untrusted certificate, redirections, limits, abort, oversized
    // body) a StatusCode of 0.
    bool Head();
    bool Get();
    // Ends the request in progress as soon as the worker notices (within a fraction of a second).
    void Abort() { FAbort = true; }
    // Connections are not kept between requests; nothing to do but part of the interface.
    void Close() {}

    int StatusCode() const { return FStatusCode; }
    const QString& ReasonPhrase() const { return FReasonPhrase; }
    // Why the last request failed, as a sentence ("The server answered 404 Not Found."); empty
    // after a success.
    const QString& FailureText() const { return FFailureText; }
    // A progress window's status line after a failure: "Failed: 404 Not Found" for an answer of
    // the server, else "Failed: " and FailureText().
    QString FailedStatusText() const;
    // The Content-Length of the last answer; -1 when it had none.
    qint64 ContentLength() const { return FContentLength; }
    qint64 RcvdCount() const { return FRcvdCount; }
    bool Aborted() const { return FAbort; }

private:
    struct TTransfer;
    bool Perform(bool head);
    QString TransportFailure(int curlResult, const TTransfer& transfer,
                             const QString& detail) const;

    THttpClientRole FRole;
    int FStatusCode = 0;
    QString FReasonPhrase;
    QString FFailureText;
    qint64 FContentLength = -1;
    qint64 FRcvdCount = 0;
    std::atomic<bool> FAbort = false;
};
