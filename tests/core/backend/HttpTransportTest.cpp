/*
 * Drives HttpTransport::perform, runHttpExchange and the backend clients against
 * ScriptedHttpServer instances that record what reaches them. Each test builds its own servers and
 * checks both the answer or error it gets back and what the server saw on the wire. Cancellation
 * tests race a std::stop_source on another thread against the exchange and time how soon it ends.
 * residentKiB() bounds memory growth for oversized answers. The proxy lookup and the proxy
 * environment variables are process state, so the tests that change them restore them on every
 * exit.
 */
#include "support/BackendTestSupport.h"
#include "common/FileError.h"
#include "common/MurmelaError.h"
#include "hosted/HostedAnalysisClient.h"
#include "net/HttpExchange.h"
#include "net/HttpTransport.h"
#include "net/TransportError.h"
#include "sharelinks/ShareLinkClient.h"
#include "support/NetworkTestSupport.h"
#include "support/ReportSamples.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"
#include "support/TestRegistry.h"
#include "usage/AnalyticsClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

using namespace murmela;
using namespace murmela::test;

namespace {

// The body and Content-Type are fixed, so later checks can compare exactly what the server
// recorded; callers vary only the address, path and time-out.
HttpRequest post(const QString& baseUrl, const QString& path, double timeout = 10.0) {
  HttpRequest request;
  request.baseUrl = baseUrl;
  request.path = path;
  request.body = R"({"a":1})";
  request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
  request.timeoutSeconds = timeout;
  return request;
}

// A line of /proc/self/status in KiB; `resetPeak` first sets VmHWM back to what is resident now.
double residentKiB(const QByteArray& name, bool resetPeak = false) {
  // Writing "5" to clear_refs is the kernel's request to reset the peak resident size. The file is
  // opened only when resetPeak is set.
  if (QFile clear("/proc/self/clear_refs"); resetPeak && clear.open(QIODevice::WriteOnly)) clear.write("5");
  const QByteArray text = readFileBytes("/proc/self/status");
  // Reads the first space-separated field after "Name:", so a line "VmRSS:    1234 kB" gives 1234.
  return text.mid(text.indexOf(name + ':') + name.size() + 1).trimmed().split(' ').value(0).toDouble();
}

}  // namespace

// Every test starts its own servers, so no recorded request carries over from one test to the
// next.
class HttpTransportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // Runs once before the first test, and the single TestEnvironment lasts until cleanupTestCase
    // rather than being rebuilt per test.
    prepareHostedTests();
    environment_ = std::make_unique<TestEnvironment>();
  }
  void cleanupTestCase() { environment_.reset(); }

  void joinsBaseAndPathAsStrings_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("joined");
    // joinUrl puts exactly one slash between base and path and keeps a base path such as /api,
    // whether the slash comes from the base, the path or neither.
    QTest::newRow("origin") << "http://h" << "/v1/x" << "http://h/v1/x";
    QTest::newRow("origin with slash") << "http://h/" << "/v1/x" << "http://h/v1/x";
    QTest::newRow("base path kept") << "https://h/api" << "/v1/x" << "https://h/api/v1/x";
    QTest::newRow("relative path") << "https://h/api/" << "v1/x" << "https://h/api/v1/x";
  }

  void joinsBaseAndPathAsStrings() {
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, joined);
    QCOMPARE(joinUrl(base, path), joined);
  }

  void baseWithPathReachesTheServerUnderThatPath() {
    ScriptedHttpServer server;
    // The answer is registered only under the prefixed path, so a request that lost /api would not
    // get this 200.
    server.setDefault("/api/v1/register", ScriptedResponse::json(200, "{}"));
    const HttpResponse response = HttpTransport::perform(post(server.baseUrl() + "/api", "/v1/register"));
    QCOMPARE(response.status, std::optional<int>(200));
    QCOMPARE(server.requests().value(0).path, QByteArray("/api/v1/register"));
  }

  // Any status is an answer, with its body, although Qt also flags 4xx/5xx as errors.
  void everyStatusIsAnAnswer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    for (const int status : {200, 201, 204, 400, 401, 403, 404, 409, 429, 500, 502, 503}) {
      // 204 carries no body, so its row expects an empty one; every other status echoes its own
      // number, making each row's body distinct.
      const QByteArray body = status == 204 ? QByteArray() : "answer " + QByteArray::number(status);
      QTest::newRow(QByteArray::number(status).constData()) << status << body;
    }
  }

  void everyStatusIsAnAnswer() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ScriptedHttpServer server;
    server.setDefault("/x", ScriptedResponse::text(status, body).withHeader("X-Trace", "t-1").withHeader("Content-Encoding", ""));
    const HttpResponse response = HttpTransport::perform(post(server.baseUrl(), "/x"));
    QCOMPARE(response.status, std::optional<int>(status));
    QCOMPARE(response.body, body);
    // The server sent X-Trace but the lookup uses "x-trace", so header names must match without
    // regard to case.
    QCOMPARE(response.header("x-trace"), QByteArray("t-1"));
    // Success is exactly a status below 300: 204 counts as success, while every 4xx and 5xx row
    // still delivers its body.
    QCOMPARE(response.isSuccess(), status < 300);
    const RecordedRequest recorded = server.requests().value(0);
    QCOMPARE(recorded.method, QByteArray("POST"));
    QCOMPARE(recorded.body, QByteArray(R"({"a":1})"));
    QCOMPARE(recorded.header("Content-Type"), QByteArray("application/json"));
  }

  void chunkedBodyWithoutLengthArrivesWhole() {
    ScriptedHttpServer server;
    ScriptedResponse chunked = ScriptedResponse::json(200, QByteArray(60000, 'x'));
    chunked.chunkedWithoutLength = true;
    // 60000 bytes in 4096-byte chunks make 14 full chunks plus one of 2656 bytes; with no
    // Content-Length, only the final chunk marks the end.
    chunked.chunkSize = 4096;
    server.setDefault("/x", chunked);
    QCOMPARE(HttpTransport::perform(post(server.baseUrl(), "/x")).body.size(), 60000);
  }

  void failuresWithoutACompleteAnswer_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("kind");
    QTest::newRow("connection refused") << "refused" << int(TransportError::Kind::cannotConnect);
    // A drop is one failure: a second arrival would be answered 404.
    QTest::newRow("connection dropped") << "dropped" << int(TransportError::Kind::connectionLost);
    QTest::newRow("no answer in time") << "slow" << int(TransportError::Kind::timedOut);
    QTest::newRow("body stalls after the status") << "stalled body" << int(TransportError::Kind::timedOut);
    QTest::newRow("not a URL") << "bad url" << int(TransportError::Kind::badURL);
  }

  void failuresWithoutACompleteAnswer() {
    QFETCH(QString, scenario);
    QFETCH(int, kind);
    ScriptedHttpServer server;
    QString base = server.baseUrl();
    double timeout = 10.0;
    // Each scenario overrides only what it needs from the live server and the 10 s time-out.
    if (scenario == "refused") base = refusingBaseUrl();
    if (scenario == "dropped") {
      server.enqueue("/x", ScriptedResponse::dropped());
    }
    if (scenario == "slow") {
      server.setDefault("/x", ScriptedResponse::json(200, "{}").withDelay(3000));
      // The server waits 3000 ms but the request allows 0.3 s, so the timedOut must come from the
      // client long before any answer.
      timeout = 0.3;
    }
    if (scenario == "stalled body") {
      ScriptedResponse stalled = ScriptedResponse::json(200, QByteArray(64, 'x'));
      stalled.chunkSize = 16;
      // 64 bytes in 16-byte chunks 3 s apart: the status and first chunk arrive, then the body
      // stalls. The time-out therefore has to cover the body, not only the wait for headers.
      stalled.chunkIntervalMs = 3000;
      server.setDefault("/x", stalled);
      timeout = 0.3;
    }
    if (scenario == "bad url") base = "not a url";

    QElapsedTimer clock;
    clock.start();
    try {
      HttpTransport::perform(post(base, "/x", timeout));
      QFAIL("expected a transport failure");
    } catch (const TransportError& error) {
      QCOMPARE(int(error.kind()), kind);
      // A bad URL has no address to report; every other scenario must name the joined address it
      // tried.
      if (scenario != "bad url") QCOMPARE(error.failingUrl(), base + "/x");
    }
    // 2500 ms lies below the 3000 ms server delays, so passing means the client gave up on its
    // own.
    QVERIFY2(clock.elapsed() < 2500, "a time-out must not wait for the server");
  }

  // What a failure says is what happened: the answer, not the address, was
  // not HTTP; the server, not the connection, sent too much; the proxy, not
  // the server, took no connection.
  void failureTextsSayWhatHappened_data() {
    QTest::addColumn<QByteArray>("answer");  // empty: sent through a proxy that takes no connection
    QTest::addColumn<QString>("text");
    const QString notHttp = QStringLiteral("The server's answer is not HTTP.");
    const QString tooMuch = QStringLiteral("The server sent too much before its answer.");
    QTest::newRow("no status line") << QByteArray("garbage\r\n") << notHttp;
    QTest::newRow("a header line that is none") << QByteArray("HTTP/1.1 200 OK\r\nno colon\r\n\r\n") << notHttp;
    QTest::newRow("headers past libcurl's ceiling")
        << "HTTP/1.1 200 OK\r\n" + QByteArray("X-Flood: " + QByteArray(1000, 'a') + "\r\n").repeated(400) << tooMuch;
    // A single 200000-byte header with no line end: this one line alone passes the ceiling.
    QTest::newRow("one header past its ceiling") << "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(200000, 'a') << tooMuch;
    QTest::newRow("a proxy that takes no connection") << QByteArray() << QStringLiteral("Could not connect to the proxy ");
  }
  void failureTextsSayWhatHappened() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    ScriptedHttpServer server;
    server.setDefault("/x", ScriptedResponse::rawBytes(answer));
    const QString proxy = refusingBaseUrl();
    if (answer.isEmpty())
      setProxyLookup([proxy](const QUrl&) { return std::optional<ProxyRoute>(ProxyRoute{proxy.toLatin1(), {}, {}}); });
    // Clears the lookup on every exit, including QFAIL and thrown errors, so later tests connect
    // directly.
    const auto noProxy = qScopeGuard([] { setProxyLookup({}); });
    try {
      HttpTransport::perform(post(answer.isEmpty() ? QStringLiteral("http://murmela.invalid") : server.baseUrl(), "/x"));
      QFAIL("expected a transport failure");
    } catch (const TransportError& error) {
      // For the proxy row the expected text ends with the proxy's address and a full stop; other
      // rows must match the whole text.
      QCOMPARE(error.description(), answer.isEmpty() ? text + proxy + '.' : text);
    }
  }

  // A backend whose connections on one path close right after the request is
  // read: each attempt a client makes reaches the wire once, never resent below it.
  void eachAttemptGoesOnTheWireOnce_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("dropped");
    QTest::addColumn<int>("sent");  // the client's own attempts
    // Only share create and revoke make a second attempt of their own. Registration, analysis
    // steps and usage events each try once, so one arrival is expected.
    QTest::newRow("share create") << "create" << QByteArray("/v1/shares") << 2;
    QTest::newRow("share revoke") << "revoke" << QByteArray("/v1/shares/s1/revoke") << 2;
    QTest::newRow("share registration") << "create" << QByteArray("/v1/register") << 1;
    QTest::newRow("run registration") << "analyze" << QByteArray("/v1/register") << 1;
    QTest::newRow("analysis step") << "analyze" << QByteArray("/v1/analysis-step") << 1;
    QTest::newRow("usage registration") << "event" << QByteArray("/v1/register") << 1;
    QTest::newRow("usage event") << "event" << QByteArray("/v1/events/choice") << 1;
  }
  void eachAttemptGoesOnTheWireOnce() {
    QFETCH(QString, operation);
    QFETCH(QByteArray, dropped);
    QFETCH(int, sent);
    ScriptedHttpServer server;
    // A token from registration lets each client reach the path under test. For rows that drop
    // /v1/register itself, the next call sets that path again.
    server.setDefault("/v1/register", ScriptedResponse::json(200, R"({"auth_token":"t"})"));
    server.setDefault(dropped, ScriptedResponse::dropped());
    ShareLinkCacheStore cache;
    try {
      if (operation == "create") ShareLinkClient(server.baseUrl(), "1.0", cache).createShareLink(fullReport(), {});
      if (operation == "revoke") ShareLinkClient(server.baseUrl(), "1.0", cache).revokeShareLink("s1");
      if (operation == "analyze")
        HostedAnalysisClient(nullptr, server.baseUrl(), "1.0")  // a cloud run anonymizes nothing
            .analyze(ImportedChat{}, fullReport(), HostedAnalysisWorkflow::fullClaude,
                     [](const ProcessingProgress&) {});
      if (operation == "event") AnalyticsClient(server.baseUrl(), "1.0").trackModeChosen(IntelligenceChoice::cloud);
    } catch (const std::exception&) {  // how each client fails is tested with the client
    }
    const QList<RecordedRequest> arrivals = server.requests(dropped);
    QCOMPARE(arrivals.size(), sent);
    // Two arrivals at least 650 ms apart show the second came from the client's own retry after a
    // pause, not from an immediate resend by the transport.
    if (sent == 2) QVERIFY(arrivals[1].arrivedAt - arrivals[0].arrivedAt >= std::chrono::milliseconds(650));
  }

  // A redirect is the answer: the call fails as for any other status, once on
  // the wire, and nothing reaches the host that the answer names.
  void redirectsAreAnswers_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");  // negative: to the same address
    for (const QByteArray path : {"/v1/shares", "/v1/shares/s1/revoke", "/v1/register", "/v1/analysis-step"})
      for (const int status : {301, 302, 303, 307, 308, -307}) QTest::addRow("%s %d", path.data(), status) << path << status;
  }
  void redirectsAreAnswers() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    ScriptedHttpServer server;
    ScriptedHttpServer other;
    server.setDefault("/v1/register", ScriptedResponse::json(200, R"({"auth_token":"t"})"));
    server.setDefault(path, ScriptedResponse::text(std::abs(status), "moved").withHeader(
                                "Location", (status < 0 ? server.url(path) : other.url(path)).toEncoded()));
    ShareLinkCacheStore cache;
    const ShareLinkClient shares(server.baseUrl(), "1.0", cache);
    QString error;
    try {
      if (path == "/v1/shares") shares.createShareLink(fullReport(), {});
      if (path.endsWith("/revoke")) shares.revokeShareLink("s1");
      // Register and analysis-step rows both go through the hosted analysis client, which
      // registers before its step.
      if (!path.startsWith("/v1/shares"))
        HostedAnalysisClient(nullptr, server.baseUrl(), "1.0")
            .analyze(ImportedChat{}, fullReport(), HostedAnalysisWorkflow::fullClaude, [](const ProcessingProgress&) {});
    } catch (const MurmelaError& thrown) {
      error = '[' + thrown.typeName() + "] " + thrown.description();
    }
    const QString kind = path.startsWith("/v1/shares") ? "[ShareLinkError] Share link" : "[HostedAnalysisError] Hosted analysis";
    // The expected text joins type name and description, for example "[ShareLinkError] Share link
    // HTTP 302: moved". This shows the status and body survive into the client's error.
    QCOMPARE(error, kind + QString(" HTTP %1: moved").arg(std::abs(status)));
    QCOMPARE(server.requests(path).size(), 1);
    QCOMPARE(other.requestCount(), 0);
    // The User-Agent carries applicationVersion(), not the "1.0" the clients were built with.
    QCOMPARE(server.requests(path).value(0).header("User-Agent"), "Murmela/" + applicationVersion().toUtf8());
  }

  // An answer past the bound, counted after decoding, fails as a bad answer
  // while the process stays near the bound; so does one in an encoding that
  // was not offered (only gzip and deflate are).
  void oversizedAnswersFail_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("copies");
    QTest::addColumn<QByteArray>("encoding");
    // qCompress puts a 4-byte length before its zlib stream. Dropping those bytes leaves plain
    // deflate data that expands to 24 MiB against an 8 MiB limit.
    QTest::newRow("deflated to 24 MiB") << qCompress(QByteArray(24 << 20, 'a')).mid(4) << qint64(1) << QByteArray("deflate");
    // 256 KiB copies repeated without end: only the size bound can stop this answer.
    QTest::newRow("endless") << QByteArray(1 << 18, 'a') << std::numeric_limits<qint64>::max() << QByteArray("identity");
    // zstd is not among the offered encodings, so even a 1 KiB body in it must be refused.
    QTest::newRow("zstd, not offered") << QByteArray(1 << 10, 'a') << qint64(1) << QByteArray("zstd");
  }
  void oversizedAnswersFail() {
    QFETCH(QByteArray, body);
    QFETCH(qint64, copies);
    QFETCH(QByteArray, encoding);
    ScriptedHttpServer server;
    ScriptedResponse answer = ScriptedResponse::text(200, body).withHeader("Content-Encoding", encoding);
    answer.chunkedWithoutLength = true;
    answer.repeatBody = copies;
    server.setDefault("/x", answer);
    HttpRequest request = post(server.baseUrl(), "/x");
    // 8 << 20 is 8 MiB, counted after decoding.
    request.maxAnswerBytes = 8 << 20;
    [[maybe_unused]] const double before = residentKiB("VmRSS", true);  // unread under AddressSanitizer
    QVERIFY_THROWS_EXCEPTION(TransportError, try { HttpTransport::perform(request); } catch (const TransportError& error) {
      // Only an unreadable-answer badServerResponse is rethrown. Any other TransportError is
      // swallowed, so the macro fails unless the failure is exactly that kind.
      if (error.isUnreadableAnswer() && error.kind() == TransportError::Kind::badServerResponse) throw;
    });
    QCOMPARE(server.requests("/x").value(0).header("Accept-Encoding"), QByteArray("gzip, deflate"));
#ifndef __SANITIZE_ADDRESS__  // its quarantine keeps freed buffers resident
    // (8 + 6) << 10 KiB is 14 MiB, the bound plus 6 MiB of slack. Holding a 24 MiB inflation, or
    // the endless body, in memory would pass it.
    QVERIFY(before > 0 && residentKiB("VmHWM") - before < (8 + 6) << 10);
#endif
  }

  // The proxy is the one the environment names; this machine is reached directly.
  void theEnvironmentProxyCarriesTheRequest() {
    ScriptedHttpServer proxy;
    proxy.setFallback([](const RecordedRequest&) { return ScriptedResponse::text(200, "via proxy"); });
    ScriptedHttpServer local;
    local.setDefault("/x", ScriptedResponse::text(200, "direct"));
    const QByteArray noProxy = qgetenv("no_proxy"), noProxyUpper = qgetenv("NO_PROXY");
    qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
    qunsetenv("no_proxy");
    // A no_proxy in either case could exempt hosts from the proxy, so both are cleared here and
    // put back by the guard.
    qunsetenv("NO_PROXY");
    const auto restore = qScopeGuard([&] {
      qunsetenv("http_proxy");
      qputenv("no_proxy", noProxy);
      qputenv("NO_PROXY", noProxyUpper);
    });
    QCOMPARE(HttpTransport::perform(post("http://murmela.invalid", "/x")).body, QByteArray("via proxy"));
    // The proxy received the full URL as its request target, so the request was sent as a proxy
    // request for the .invalid host.
    QCOMPARE(proxy.requests().value(0).target, QByteArray("http://murmela.invalid/x"));
    // The loopback server answers directly although http_proxy is set and no_proxy is cleared.
    QCOMPARE(HttpTransport::perform(post(local.baseUrl(), "/x")).body, QByteArray("direct"));
  }

  void stopDuringTheRequestIsCancellationNotTimeout() {
    ScriptedHttpServer server;
    // The 5000 ms delay keeps the exchange waiting well past the stop at 600 ms and well inside
    // the 30 s time-out, so only cancellation can end it early.
    server.setDefault("/x", ScriptedResponse::json(200, "{}").withDelay(5000));
    std::stop_source source;
    std::atomic<qint64> stoppedAt{0};
    QElapsedTimer clock;
    clock.start();
    std::thread stopper([&] {
      // Past libcurl's own first wake-up (about 200 ms in), inside its longer wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      // Recorded just before request_stop, so took runs from the stop to the catch.
      stoppedAt = clock.elapsed();
      source.request_stop();
    });
    bool cancelled = false;
    try {
      HttpTransport::perform(post(server.baseUrl(), "/x", 30.0), source.get_token());
    } catch (const CancellationError&) {
      cancelled = true;
    }
    const qint64 took = clock.elapsed() - stoppedAt;
    stopper.join();
    QVERIFY(cancelled);
    // The stop wakes the exchange's wait on the connection.
    QVERIFY2(took < 250, qPrintable(QStringLiteral("ended %1 ms after the stop").arg(took)));
    // The request went out before the stop, so exactly one arrival is expected.
    QCOMPARE(server.requestCount(), 1);
  }

  // A stop while the body comes faster than it is taken (a slow disk under
  // the download) ends the exchange at the next piece: libcurl reads on for
  // as long as the socket has more, up to a hundred pieces in one call.
  void stopWhileTheBodyFlowsEndsAtTheNextPiece() {
    ScriptedHttpServer server;
    ScriptedResponse endless = ScriptedResponse::text(200, QByteArray(1 << 18, 'a'));
    endless.chunkedWithoutLength = true;
    endless.repeatBody = std::numeric_limits<qint64>::max();
    server.setDefault("/x", endless);
    struct SlowDisk : HttpAnswerReceiver {
      std::stop_source stop;
      std::atomic<qint64> taken{0};
      qint64 takenAfterStop = 0;  // in pieces begun after the stop
      bool answerHeaders(int, const HttpHeaders&) override { return true; }
      bool answerBody(const char*, size_t size) override {
        // Sampled before the 3 ms sleep, so a piece begun before the stop is not counted as after
        // it, even if the stop lands during the sleep.
        const bool stopped = stop.stop_requested();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        taken += qint64(size);
        if (stopped) takenAfterStop += qint64(size);
        return taken < qint64(256) << 20;  // a stop that never lands ends here, not cancelled
      }
    } disk;
    std::atomic<bool> ended{false};
    std::thread stopper([&] {
      while (disk.taken < 2 << 20 && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      disk.stop.request_stop();
    });
    HttpExchangeOptions options;
    options.address = server.baseUrl() + "/x";
    QString ending = QStringLiteral("no stop");
    try {
      runHttpExchange(options, disk, disk.stop.get_token());
    } catch (const CancellationError&) {
      ending = QStringLiteral("cancelled");
    } catch (...) {
      // Any other failure is kept as its description, so a failed comparison shows what actually
      // happened.
      ending = describeError(std::current_exception());
    }
    ended = true;
    stopper.join();
    QCOMPARE(ending, QStringLiteral("cancelled"));
    // The piece under way when the stop came may be followed by one more at
    // most (a stop between the exchange's look and the receiver's).
    QVERIFY2(disk.takenAfterStop <= 2 << 18,
             qPrintable(QStringLiteral("%1 bytes taken after the stop").arg(disk.takenAfterStop)));
  }

  void stopBeforeTheCallSendsNothing() {
    ScriptedHttpServer server;
    std::stop_source source;
    source.request_stop();
    QVERIFY_THROWS_EXCEPTION(CancellationError, HttpTransport::perform(post(server.baseUrl(), "/x"), source.get_token()));
    // The stop is already requested before perform is called. The 100 ms wait gives a stray
    // connection time to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(server.requestCount(), 0);
  }

  // The hosted run calls it on a worker thread that runs no event loop of its own.
  void worksOnAWorkerThreadWithoutAnEventLoop() {
    ScriptedHttpServer server;
    server.setDefault("/x", ScriptedResponse::json(201, R"({"ok":true})"));
    std::optional<int> status;
    // The lambda runs on a new thread with no event loop of its own, and wait(10000) bounds the
    // test at 10 s.
    std::unique_ptr<QThread> worker(QThread::create([&] { status = HttpTransport::perform(post(server.baseUrl(), "/x")).status; }));
    worker->start();
    QVERIFY(worker->wait(10000));
    QCOMPARE(status, std::optional<int>(201));
  }

 private:
  std::unique_ptr<TestEnvironment> environment_;
};

MURMELA_TEST(HttpTransportTest)
#include "HttpTransportTest.moc"
