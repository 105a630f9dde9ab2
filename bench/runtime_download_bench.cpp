// The runtime archive download, measured in several ways.
//
// Beside `curl -o` (--only curl): the same local server sends --mb MB as fast
// as it is taken, over plain HTTP/1.1, over TLS with HTTP/1.1 and over TLS
// with HTTP/2; the curl tool and the download take turns, --rounds times,
// each writing to a folder in memory (/dev/shm), each in a process of its own
// run under /usr/bin/time (the download in runtime_download_alone, which
// loads only what the download needs). Per protocol: the median MB/s, CPU seconds per GB (user and
// system, the whole process), the peak resident memory of the client's own
// process and the number of progress readings; then the download's ratios to
// curl.
//
// The GUI thread (--only gui): the hybrid setup screen shown (offscreen) over
// a setup whose download comes from a local server paced at 5, 10 and 50 MB/s,
// for --gui-seconds each: the share of the wall time the GUI thread spent on
// the CPU, its paints and the setup's progress changes.
//
// Peak memory (--only memory) against local servers that send an endless
// body as fast as it is taken: over HTTPS from a server whose TLS offers
// HTTP/2 and HTTP/1.1, over HTTPS with HTTP/1.1 alone, and over plain
// HTTP/1.1; with a receiving thread that is free or held up on every
// progress report (a busy GUI thread), and with a fast or a slow disk (every
// write to the staging file made to take as long as it would at --disk-mbps).
// Then (--only texts) what the user reads from a server that trickles a byte
// every --trickle-ms (given up after --trickle-seconds) and from a server that
// speaks HTTP/2 alone. And (--only cancel) a stop after a second of an
// endless plain HTTP body onto a disk that writes --disk-mbps: how long the
// download's worker runs on, and what it writes after the stop.
//
//   runtime_download_bench [--only curl|gui|cancel|memory|texts] [--mb N] [--rounds R]
//                          [--gui-seconds G] [--seconds N] [--stall-ms M]
//                          [--disk-mbps D] [--trickle-ms T] [--trickle-seconds S]
//
// Without --only every part runs. The plain HTTP servers run in a child
// process (this program with --serve), so that only the client is measured.
#include "TransferMeasures.h"
#include "privacy/PrivacyFilterSetup.h"
#include "privacy/PrivacyRuntimeDownload.h"
#include "privacy/PrivacyRuntimeError.h"
#include "privacy/PrivacyRuntimeManager.h"
#include "privacy/PrivacyWorker.h"
#include "screens/hybridsetup/HybridPrivacySetupView.h"
#include "support/EndlessTlsServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"
#include "testing/PaintCount.h"
#include "theme/FontRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace murmela;
using namespace murmela::bench;

namespace {

std::atomic<double> slowDiskBytesPerSecond{0};
std::atomic<qint64> slowDiskBytesWritten{0};  // to staging files, while the disk is slow

// Whether `fd` is a download's staging file ("<archive>.download-<UUID>").
bool isStagingFile(int fd) {
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return std::strstr(target, ".download-") != nullptr;
}

}  // namespace

// The slow disk: every write() of the process goes through here (the bench's
// own definition wins over the C library's), and one to a staging file first
// waits as long as the disk would take for it.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  const double rate = slowDiskBytesPerSecond.load();
  if (rate <= 0 || !isStagingFile(fd)) return ::syscall(SYS_write, fd, data, size);
  std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(size) / rate));
  const ssize_t written = ::syscall(SYS_write, fd, data, size);
  if (written > 0) slowDiskBytesWritten += written;
  return written;
}

namespace {

// A line of /proc/self/status in KiB; `resetPeak` first sets VmHWM back to what is resident now.
qint64 statusKiB(const QByteArray& name, bool resetPeak = false) {
  if (QFile clear("/proc/self/clear_refs"); resetPeak && clear.open(QIODevice::WriteOnly)) clear.write("5");
  QFile file("/proc/self/status");
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = file.readAll();
  const qsizetype at = text.indexOf(name + ':');
  return at < 0 ? -1 : text.mid(at + name.size() + 1).trimmed().split(' ').value(0).toLongLong();
}

void startDownload(const QUrl& source, const QString& target, PrivacyRuntimeDownload::ProgressHandler onProgress,
                   PrivacyRuntimeDownload::Completion completion, QObject* context, const QString& certificate) {
  PrivacyRuntimeDownload::Limits limits;
  limits.certificateAuthorities = certificate;
  PrivacyRuntimeDownload::start(source, target, std::move(onProgress), std::move(completion), context, limits);
}

struct Outcome {
  qint64 written = 0;
  qint64 startKiB = 0;
  qint64 peakKiB = 0;
  std::optional<QString> text;  // how it ended; absent: still running when the time was up
  double seconds = 0;
};

Outcome run(const QUrl& source, const QString& certificate, int seconds, int stallMs) {
  QTemporaryDir folder;
  Outcome outcome;
  outcome.startKiB = statusKiB("VmRSS", true);
  QElapsedTimer clock;
  clock.start();
  {
    QObject context;  // its end stops the download
    QEventLoop loop;
    startDownload(
        source, folder.filePath(QStringLiteral("runtime.tar.gz")),
        [&outcome, stallMs](const PrivacyRuntimeDownloadProgress& progress) {
          outcome.written = progress.downloadedBytes;
          if (stallMs > 0) QThread::msleep(stallMs);
        },
        [&outcome, &loop, &clock](std::optional<QString> staged, std::exception_ptr error) {
          outcome.seconds = clock.elapsed() / 1000.0;
          outcome.text = error ? PrivacyRuntimeError::describe(error)
                               : QStringLiteral("downloaded %1 bytes").arg(QFileInfo(*staged).size());
          loop.quit();
        },
        &context, certificate);
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    outcome.peakKiB = statusKiB("VmHWM");
  }
  if (!outcome.text) outcome.seconds = clock.elapsed() / 1000.0;
  return outcome;
}

int argument(const QStringList& arguments, const QString& name, int fallback) {
  const qsizetype at = arguments.indexOf(name);
  return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

void printEnd(const char* name, const Outcome& outcome) {
  if (outcome.text) {
    std::printf("%-22s after %6.1f s: %s\n", name, outcome.seconds, qPrintable(*outcome.text));
  } else {
    std::printf("%-22s still running after %.1f s, %lld bytes written\n", name, outcome.seconds,
                static_cast<long long>(outcome.written));
  }
  std::fflush(stdout);
}

void besideCurl(int megabytes, int rounds) {
  const qint64 bytes = qint64(megabytes) * 1000000;
  const QString size = QString::number(bytes);
  PlainServer plain(bytes, 0);
  test::EndlessTlsServer http1({QStringLiteral("--h1-only"), QStringLiteral("--bytes"), size});
  test::EndlessTlsServer http2({QStringLiteral("--h2-only"), QStringLiteral("--bytes"), size});
  struct Protocol {
    const char* name;
    test::EndlessTlsServer* tls;
  };
  const Protocol protocols[] = {{"http/1.1", nullptr}, {"https http/1.1", &http1}, {"https h2", &http2}};
  QTemporaryDir folder(QStringLiteral("/dev/shm/murmela-bench-XXXXXX"));
  std::printf("%d MB from a local server, curl -o and the download alternated, %d rounds; medians (min-max)\n",
              megabytes, rounds);
  std::printf("%-15s %-9s %22s %24s %18s %9s\n", "protocol", "client", "MB/s", "CPU s/GB", "peak MB", "readings");
  for (const Protocol& protocol : protocols) {
    const QUrl url = protocol.tls ? protocol.tls->url(QByteArray("/runtime.tar.gz")) : plain.url();
    const QString certificate = protocol.tls ? protocol.tls->certificate() : QString();
    const qint64 piece = qint64(256) << 10;  // the plain server's
    const qint64 expected = protocol.tls ? bytes : bytes / piece * piece;
    std::vector<Transfer> runs[2];  // curl, the download
    for (int round = 0; round < rounds; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        const int client = (round + turn) % 2;
        const Transfer transfer = client == 0 ? curlOnce(url, certificate, protocol.tls == &http2, folder.path())
                                              : downloadApart(url, certificate, folder.path());
        if (protocol.tls) protocol.tls->nextLine();  // the protocol line of its connection
        if (!transfer.failure.isEmpty() || transfer.bytes != expected)
          std::printf("  %s failed: %s (%lld bytes)\n", client ? "download" : "curl", qPrintable(transfer.failure),
                      static_cast<long long>(transfer.bytes));
        runs[client].push_back(transfer);
      }
    }
    double speeds[2] = {};
    double costs[2] = {};
    double peaks[2] = {};
    for (int client = 0; client < 2; ++client) {
      std::vector<double> speed, cost, peak, readings;
      for (const Transfer& run : runs[client]) {
        speed.push_back(static_cast<double>(run.bytes) / 1e6 / run.seconds);
        cost.push_back(run.cpuSeconds / (static_cast<double>(run.bytes) / 1e9));
        peak.push_back(run.peakMB);
        readings.push_back(run.readings);
      }
      speeds[client] = median(speed);
      costs[client] = median(cost);
      peaks[client] = median(peak);
      const auto [slowest, fastest] = std::minmax_element(speed.begin(), speed.end());
      const auto [least, most] = std::minmax_element(cost.begin(), cost.end());
      const auto [lowest, highest] = std::minmax_element(peak.begin(), peak.end());
      std::printf("%-15s %-9s %8.0f (%5.0f-%5.0f) %10.2f (%5.2f-%5.2f) %6.1f (%4.1f-%4.1f) ",
                  client ? "" : protocol.name, client ? "download" : "curl -o", speeds[client], *slowest, *fastest,
                  costs[client], *least, *most, peaks[client], *lowest, *highest);
      if (client)
        std::printf("%9.0f\n", median(readings));
      else
        std::printf("%9s\n", "-");
    }
    std::printf("%-15s %-9s %8.2fx %28.2fx %17.2fx\n", "", "ratio", speeds[1] / speeds[0], costs[1] / costs[0],
                peaks[1] / peaks[0]);
    std::fflush(stdout);
  }
}

// A stop while the body comes as fast as a local server sends it, onto a disk
// that writes `diskMbps`: how long the download's worker runs on after the
// stop, and what it writes after it.
void cancelAtFullSpeed(int diskMbps, int rounds) {
  PlainServer server(0, 0);  // an endless body
  QTemporaryDir folder(QStringLiteral("/dev/shm/murmela-bench-XXXXXX"));
  std::vector<double> runOn, after;
  for (int round = 0; round < rounds; ++round) {
    slowDiskBytesPerSecond = diskMbps * 1e6;
    auto context = std::make_unique<QObject>();
    startDownload(
        server.url(), folder.filePath(QStringLiteral("runtime.tar.gz")), nullptr,
        [](std::optional<QString>, std::exception_ptr) {}, context.get(), QString());
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 before = slowDiskBytesWritten.load();
    QElapsedTimer clock;
    clock.start();
    context.reset();  // the stop, as closing the setup sends it
    PrivacyWorker::pool().waitForDone(60000);
    runOn.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    after.push_back(static_cast<double>(slowDiskBytesWritten.load() - before) / 1e6);
    slowDiskBytesPerSecond = 0;
  }
  const auto [shortest, longest] = std::minmax_element(runOn.begin(), runOn.end());
  const auto [least, most] = std::minmax_element(after.begin(), after.end());
  std::printf("a stop after 1 s of an endless plain http/1.1 body onto a %d MB/s disk, %d rounds; medians (min-max)\n",
              diskMbps, rounds);
  std::printf("  the worker ends %.1f ms (%.1f-%.1f) after the stop, having written %.2f MB (%.2f-%.2f) more\n",
              median(runOn), *shortest, *longest, median(after), *least, *most);
  std::fflush(stdout);
}

// The setup screen shown over a setup whose download is paced at `mbps`.
void guiThreadWhileDownloading(int mbps, int seconds) {
  PlainServer server(qint64(mbps) * 1000000 * (seconds + 10), mbps);
  test::TestEnvironment environment;  // the application folder the runtime goes to
  PrivacyRuntimeManager::Options managerOptions;
  managerOptions.downloadBase = server.base();
  PrivacyFilterSetup::Options options;
  options.manager = PrivacyRuntimeManager(managerOptions);
  options.hostProbe = [] { return std::optional<QString>(QStringLiteral("arm64")); };
  PrivacyFilterSetup setup(std::move(options));
  HybridSetupHost host{.hybridSetupError = [] { return std::optional<QString>(); },
                       .setHybridSetupError = [](const std::optional<QString>&) {},
                       .selectIntelligence = [](IntelligenceChoice) {},
                       .confirmIntelligenceChoice = [] {},
                       .backToIntelligence = [] {},
                       .hybridSetupErrorChanged = [](QObject*, std::function<void()>) {}};
  HybridPrivacySetupView view(setup, host);
  view.show();
  QEventLoop settle;
  QTimer::singleShot(300, &settle, &QEventLoop::quit);
  settle.exec();
  const PaintCount paints(&view);
  int changes = 0;
  QObject::connect(&setup, &PrivacyFilterSetup::progressChanged, &setup, [&changes] { ++changes; });
  const double cpu = threadCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  setup.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const double busy = (threadCpuSeconds() - cpu) / wall;
  // The progress runs from 0.32 to 0.66 over the announced length.
  const double received = (setup.progress() - 0.32) / 0.34 * static_cast<double>(mbps) * 1e6 * (seconds + 10);
  std::printf("%8d %12.1f %10.1f %%  %8.1f %12.1f   %s\n", mbps, received / 1e6 / wall, busy * 100,
              paints.paints / wall, changes / wall, qPrintable(setup.detail().value_or(QString())));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--serve") == 0) {
    QCoreApplication app(argc, argv);
    return serve(QByteArray(argv[2]).toLongLong(), QByteArray(argv[3]).toInt());
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qputenv("no_proxy", "*");
  const QStringList arguments = app.arguments();
  const int seconds = argument(arguments, QStringLiteral("--seconds"), 10);
  const int stallMs = argument(arguments, QStringLiteral("--stall-ms"), 20);
  const int diskMbps = argument(arguments, QStringLiteral("--disk-mbps"), 20);
  const int trickleMs = argument(arguments, QStringLiteral("--trickle-ms"), 20000);
  const int trickleSeconds = argument(arguments, QStringLiteral("--trickle-seconds"), 90);
  const qsizetype onlyAt = arguments.indexOf(QStringLiteral("--only"));
  const QString only = onlyAt >= 0 ? arguments.value(onlyAt + 1) : QString();
  const auto runs = [&only](const char* part) { return only.isEmpty() || only == QLatin1String(part); };

  if (runs("curl"))
    besideCurl(argument(arguments, QStringLiteral("--mb"), 1024), argument(arguments, QStringLiteral("--rounds"), 5));
  if (runs("gui")) {
    FontRegistry::registerFonts();
    const int guiSeconds = argument(arguments, QStringLiteral("--gui-seconds"), 5);
    std::printf("the setup screen shown, the download paced, %d s each\n", guiSeconds);
    std::printf("%8s %12s %12s %8s %12s   %s\n", "paced", "got MB/s", "GUI busy", "paints/s", "changes/s",
                "last detail");
    for (const int mbps : {5, 10, 50}) guiThreadWhileDownloading(mbps, guiSeconds);
  }
  if (runs("cancel")) cancelAtFullSpeed(diskMbps, argument(arguments, QStringLiteral("--rounds"), 5));
  if (!runs("memory") && !runs("texts")) return 0;

  test::EndlessTlsServer both;
  test::EndlessTlsServer http1({QStringLiteral("--h1-only")});
  test::EndlessTlsServer http2({QStringLiteral("--h2-only"), QStringLiteral("--bytes"), QStringLiteral("10000000")});
  if (both.port.isEmpty() || http1.port.isEmpty() || http2.port.isEmpty()) {
    std::fprintf(stderr, "a TLS server did not start: %s\n", both.process.readAllStandardError().constData());
    return 1;
  }
  test::ScriptedHttpServer plain;
  test::ScriptedResponse endless = test::ScriptedResponse::text(200, QByteArray(1 << 18, 'a'));
  endless.chunkedWithoutLength = true;
  endless.repeatBody = std::numeric_limits<qint64>::max();
  plain.setDefault("/runtime.tar.gz", endless);
  test::ScriptedResponse trickle = test::ScriptedResponse::text(200, QByteArray(1000, 't'));
  trickle.chunkSize = 1;
  trickle.chunkIntervalMs = trickleMs;
  plain.setDefault("/trickle.tar.gz", trickle);

  if (runs("memory")) {
    std::printf(
        "endless body for %d s; a stalled receiver waits %d ms per progress report; a slow disk writes %d MB/s\n",
        seconds, stallMs, diskMbps);
    std::printf("%-30s %-9s %-5s %-9s %12s %10s %10s\n", "server", "receiver", "disk", "protocol", "written MB",
                "peak MB", "added MB");
    struct Case {
      const char* name;
      test::EndlessTlsServer* tls;
    };
    for (const Case& server : {Case{"https (offers h2, http/1.1)", &both}, Case{"https (http/1.1 only)", &http1},
                               Case{"http/1.1", nullptr}}) {
      for (const bool slowDisk : {false, true}) {
        for (const int stall : {0, stallMs}) {
          slowDiskBytesPerSecond = slowDisk ? diskMbps * 1e6 : 0;
          const QUrl source =
              server.tls ? server.tls->url("/runtime.tar.gz") : plain.url(QStringLiteral("/runtime.tar.gz"));
          const Outcome outcome = run(source, server.tls ? server.tls->certificate() : QString(), seconds, stall);
          slowDiskBytesPerSecond = 0;
          const QByteArray protocol = server.tls ? server.tls->nextLine() : QByteArray("http/1.1");
          std::printf("%-30s %-9s %-5s %-9s %12.1f %10.1f %10.1f\n", server.name, stall ? "stalled" : "free",
                      slowDisk ? "slow" : "fast", protocol.constData(), outcome.written / 1e6,
                      outcome.peakKiB * 1024 / 1e6, (outcome.peakKiB - outcome.startKiB) * 1024 / 1e6);
          if (outcome.text) std::printf("  ended early: %s\n", qPrintable(*outcome.text));
          std::fflush(stdout);
        }
      }
    }
  }

  if (!runs("texts")) return 0;
  std::printf("what the user reads:\n");
  printEnd("HTTP/2-only server", run(http2.url("/runtime.tar.gz"), http2.certificate(), 60, 0));
  std::printf("%-22s (one byte every %d ms)\n", "trickle", trickleMs);
  printEnd("", run(plain.url(QStringLiteral("/trickle.tar.gz")), QString(), trickleSeconds, 0));
  return 0;
}
