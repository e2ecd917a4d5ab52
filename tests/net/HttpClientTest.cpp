/*
 * Tests THttpClient against a local TestWebServer that serves files from a temporary folder. The
 * path's first part picks how the server answers: slowly, without a length, with a status, by
 * redirecting, by dripping or by stalling. The fixture's Get points the client at a path, collects
 * the body into Received through a QBuffer and detaches the stream afterwards. The client object
 * keeps its other settings, callbacks and limits between calls in one test. Each request the
 * server records reads back from Requests() as one tab-separated string. The TLS fixture checks
 * trust through a CA file or the VARNHOLM_TEST_CA_FILE environment variable.
 */
#include "net/HttpClient.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestWebServer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Fills the buffer with the repeating letters a to z, so pieces that are lost or out of order
// change the comparison, which they would not do in a buffer of equal bytes.
QByteArray Bytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override {
        // Unset so a value left by the shell or another test cannot change how certificates are
        // trusted.
        qunsetenv("VARNHOLM_TEST_CA_FILE");
        ASSERT_TRUE(Server.Running());
        Server.Serve("data.def", Body);
    }
    // Runs a GET of a path into Received; the client keeps its settings between calls.
    bool Get(const QString& path) {
        // Cleared so that a failed request shows only what it wrote itself.
        Received.clear();
        QBuffer buffer(&Received);
        buffer.open(QIODevice::WriteOnly);
        Client.URL = Server.Url(path);
        Client.RcvdStream = &buffer;
        const bool ok = Client.Get();
        // The buffer is local and ends with this call, so the client must not keep a pointer to
        // it.
        Client.RcvdStream = nullptr;
        return ok;
    }

    TempDir Dir;
    // Declared after Dir because it serves from Dir's path, and members are built in declaration
    // order.
    TestWebServer Server{Dir.Path()};
    THttpClient Client{THttpClientRole::DataUpdatePlain};
    // 5000 bytes is above the 4096 limit that the failure table sets.
    QByteArray Body = Bytes(5000);
    QByteArray Received;
};

TEST_F(HttpClientTest, GetWritesTheBodyAndReportsWhatArrived) {
    std::vector<qint64> counts;
    int waits = 0;
    Client.OnDocData = [&](qint64 n) { counts.push_back(n); };
    Client.OnWait = [&] { ++waits; };
    ASSERT_TRUE(Get("/slow/data.def")); // five pieces with a pause after each
    EXPECT_EQ(Received, Body);
    EXPECT_EQ(Client.StatusCode(), 200);
    EXPECT_EQ(Client.ReasonPhrase(), "OK");
    // More than one report and a sorted list show that each report is the running total so far,
    // ending at the full size, not the size of a single piece.
    EXPECT_GT(counts.size(), 1u);
    EXPECT_EQ(Client.RcvdCount(), Body.size());
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), Body.size());
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_GT(waits, 0) << "the caller's event loop must run while a request waits";
}

TEST_F(HttpClientTest, HeadGivesTheContentLengthOrMinusOne) {
    Client.URL = Server.Url("/files/data.def");
    ASSERT_TRUE(Client.Head());
    EXPECT_EQ(Client.ContentLength(), Body.size());
    // A HEAD request receives no body bytes.
    EXPECT_EQ(Client.RcvdCount(), 0);
    Client.URL = Server.Url("/nolength/data.def");
    ASSERT_TRUE(Client.Head());
    EXPECT_EQ(Client.ContentLength(), -1);
    // The body still arrives in full when no length is given.
    ASSERT_TRUE(Get("/nolength/data.def"));
    EXPECT_EQ(Received, Body);
}

// Status 0 marks failures the client decided on itself, such as limits or redirections, rather
// than an HTTP status from the server.
struct FailureCase {
    const char* Name;
    const char* Path;
    int Status;
    const char* Failure;
};
// Names each case in test output by its Name field.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.Name;
}

class HttpFailure : public HttpClientTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailure, FailsWithItsReasonAndWritesNothing) {
    const FailureCase& c = GetParam();
    // A 1-second window makes the stall fail after 1 second, and a 4096-byte cap rejects the
    // 5000-byte body, shown as "4 KB", with or without a length.
    Client.Limits.RateWindowSeconds = 1;
    Client.MaxBodySize = 4096;
    EXPECT_FALSE(Get(c.Path));
    EXPECT_EQ(Client.StatusCode(), c.Status);
    EXPECT_EQ(Client.FailureText(), c.Failure);
    // Only HTTP error answers must leave Received empty; client-side failures may already have
    // written part of the body.
    if (c.Status != 0) {
        EXPECT_TRUE(Received.isEmpty()) << "an error page is not a document";
    }
}

// Six redirections fail while five pass in FiveRedirectionsAreFollowed, so the limit is exactly 5.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpFailure,
    testing::Values(
        FailureCase{"NotFound", "/status/404", 404, "The server answered 404 Not Found."},
        FailureCase{"ServerError", "/status/503", 503,
                    "The server answered 503 Service Unavailable."},
        FailureCase{"MissingFile", "/files/none.def", 404, "The server answered 404 Not Found."},
        FailureCase{"SixRedirections", "/redirect/6/data.def", 0,
                    "The server redirected more than 5 times."},
        FailureCase{"RedirectionLoop", "/loop", 0, "The server redirected more than 5 times."},
        FailureCase{"Stalled", "/stall", 0, "The server sent nothing for 1 second."},
        FailureCase{"TooLargeWithLength", "/files/data.def", 0,
                    "The file is too large: more than 4 KB."},
        FailureCase{"TooLargeWithoutLength", "/nolength/data.def", 0,
                    "The file is too large: more than 4 KB."}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HttpClientTest, ADripIsEndedByTheMinimumRate) {
    // The drip falls below the default minimum rate within the 1-second window.
    Client.Limits.RateWindowSeconds = 1;
    EXPECT_FALSE(Get("/drip/data.def"));
    EXPECT_EQ(Client.StatusCode(), 0);
    EXPECT_EQ(Client.FailureText(), "The server sent less than 1 KB/sec for 1 second.");
    EXPECT_LT(Received.size(), Body.size());
}

TEST_F(HttpClientTest, ASteadyButEndlessTransferEndsAtTheTimeLimit) {
    // Two bytes a second pass a minimum of one byte a second; only the total time ends it.
    Client.Limits = {1, 5, 2};
    EXPECT_FALSE(Get("/drip/data.def"));
    EXPECT_EQ(Client.FailureText(), "The transfer did not end within 2 seconds.");
    EXPECT_GT(Received.size(), 0);
    EXPECT_LT(Received.size(), Body.size());
}

TEST_F(HttpClientTest, FiveRedirectionsAreFollowed) {
    ASSERT_TRUE(Get("/redirect/5/data.def")) << Client.FailureText().toStdString();
    EXPECT_EQ(Received, Body);
    EXPECT_EQ(Client.StatusCode(), 200);
    EXPECT_EQ(Client.FailureText(), "");
}

TEST_F(HttpClientTest, ARedirectionToAnotherPortIsRefused) {
    TempDir otherFolder;
    TestWebServer other(otherFolder.Path());
    ASSERT_TRUE(other.Running());
    other.Serve("data.def", Body);
    const QString target = other.Url("/files/data.def");
    EXPECT_FALSE(Get("/goto/" + QString::number(other.Port()) + "/data.def"));
    EXPECT_EQ(Client.StatusCode(), 0);
    EXPECT_EQ(Client.FailureText(), "The server redirected to another server (" + target +
                                        "); only redirections within the same server are "
                                        "followed.");
    EXPECT_TRUE(Received.isEmpty());
    // The refusal comes from the redirection itself, before any request is sent to the second
    // server.
    EXPECT_TRUE(other.Requests().isEmpty()) << "nothing may be asked of the other server";
}

TEST_F(HttpClientTest, AnUnreachableServerGivesTheSameSentenceEveryTime) {
    // Port 1 on the own machine refuses; the reason must not change with the time it took.
    QStringList failures;
    for (int i = 0; i < 3; ++i) {
        Client.URL = "http://127.0.0.1:1/files/data.def";
        EXPECT_FALSE(Client.Get());
        failures << Client.FailureText();
    }
    EXPECT_TRUE(failures[0].startsWith("The server could not be reached: "))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[0].endsWith(".")) << failures[0].toStdString();
    // All three failures must give the same sentence.
    EXPECT_EQ(failures, QStringList(3, failures[0]));
}

TEST_F(HttpClientTest, AbortStopsATransferInTheMiddle) {
    // 200 KB arrives in many pieces, so the abort on the first report comes well before the end.
    Server.Serve("big.def", Bytes(200 * 1024)); // 200 pieces with a pause after each
    Client.OnDocData = [&](qint64) { Client.Abort(); };
    EXPECT_FALSE(Get("/slow/big.def"));
    EXPECT_TRUE(Client.Aborted());
    EXPECT_EQ(Client.StatusCode(), 0);
    EXPECT_EQ(Client.FailureText(), "The transfer was stopped.");
    EXPECT_LT(Received.size(), 200 * 1024);
    // The client is usable again afterwards.
    Client.OnDocData = nullptr;
    // A later Get succeeds, so the aborted state does not carry over to the next request.
    EXPECT_TRUE(Get("/files/data.def"));
}

TEST_F(HttpClientTest, RequestsGoThroughTheProxyWhenOneIsSet) {
    Client.Proxy = "127.0.0.1";
    Client.ProxyPort = QString::number(Server.Port());
    Received.clear();
    QBuffer buffer(&Received);
    buffer.open(QIODevice::WriteOnly);
    Client.RcvdStream = &buffer;
    // The .invalid host cannot resolve, so only the proxy can answer this request.
    Client.URL = "http://data.varnholm.invalid/files/data.def";
    ASSERT_TRUE(Client.Get()) << Client.FailureText().toStdString();
    EXPECT_EQ(Received, Body);
    ASSERT_FALSE(Server.Requests().isEmpty());
    // The proxy receives the absolute URL in the request line, not just the path.
    EXPECT_TRUE(Server.Requests().last().startsWith("GET\thttp://data.varnholm.invalid/files/"));
    // Without the proxy the made-up host cannot be reached.
    Client.Proxy.clear();
    EXPECT_FALSE(Client.Get());
    EXPECT_EQ(Client.StatusCode(), 0);
}

TEST_F(HttpClientTest, EachRoleSendsItsHeaders) {
    ASSERT_TRUE(Get("/files/data.def"));
    THttpClient app(THttpClientRole::AppUpdatePlain);
    app.URL = Server.Url("/files/data.def");
    ASSERT_TRUE(app.Head());
    const QStringList requests = Server.Requests();
    // Exactly the Get and the Head arrived, in that order.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], "GET\t/files/data.def\tMozilla/4.0 (compatible; ICS)\t*/*\tno-cache");
    EXPECT_EQ(requests[1], "HEAD\t/files/data.def\tMozilla/4.0 (compatible; ICS)\timage/gif, "
                           "image/x-xbitmap, image/jpeg, image/pjpeg, */*\tno-cache");
}

class HttpsClientTest : public testing::Test {
protected:
    void SetUp() override {
        qunsetenv("VARNHOLM_TEST_CA_FILE");
        ASSERT_TRUE(Server.Running());
        Server.Serve("data.def", "Rock\t1\r\n");
        Client.URL = Server.Url("/files/data.def");
        buffer.open(QIODevice::WriteOnly);
        Client.RcvdStream = &buffer;
    }
    TempDir Dir;
    TestWebServer Server{Dir.Path(), TestWebServer::Kind::Tls};
    THttpClient Client{THttpClientRole::AppUpdateTls};
    QByteArray Received;
    // Declared after Received so that it wraps an array that has already been built.
    QBuffer buffer{&Received};
};

TEST_F(HttpsClientTest, AServerSignedByATrustedAuthorityAnswers) {
    Client.CAFile = Server.CAFile();
    ASSERT_TRUE(Client.Get()) << Client.FailureText().toStdString();
    EXPECT_EQ(Received, "Rock\t1\r\n");
    // The TLS role sends a shorter user agent, and the last field is "-" where the plain roles
    // send no-cache.
    EXPECT_EQ(Server.Requests().last(), "GET\t/files/data.def\tMozilla/4.0\timage/gif, "
                                        "image/x-xbitmap, image/jpeg, image/pjpeg, */*\t-");
}

TEST_F(HttpsClientTest, TheTestAuthorityCanComeFromTheEnvironment) {
    qputenv("VARNHOLM_TEST_CA_FILE", Server.CAFile().toLocal8Bit());
    EXPECT_TRUE(Client.Get()) << Client.FailureText().toStdString();
    // Unset again so the variable does not trust the test authority for later tests.
    qunsetenv("VARNHOLM_TEST_CA_FILE");
}

TEST_F(HttpsClientTest, AnUntrustedCertificateFailsWithAClearReason) {
    EXPECT_FALSE(Client.Get());
    EXPECT_EQ(Client.StatusCode(), 0);
    EXPECT_TRUE(Client.FailureText().startsWith("The server's certificate is not trusted: "))
        << Client.FailureText().toStdString();
    EXPECT_TRUE(Received.isEmpty());
    // The request must not be sent until the server's certificate has been checked.
    EXPECT_TRUE(Server.Requests().isEmpty()) << "no request may leave before the server is trusted";
}

} // namespace
