#pragma once
// What the download bench measures its clients with: CPU time, the plain
// HTTP server in a child process, and `curl -o` run as the kernel counts it.

#include "privacy/PrivacyRuntimeManager.h"
#include "support/ScriptedHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <vector>

extern char** environ;

namespace murmela::bench {

inline double cpuSecondsOf(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return cpuSecondsOf(usage);
}

inline double threadCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.empty() ? 0.0 : values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The plain HTTP/1.1 server, in a child process (this program with --serve):
// `bytes` with their length announced, as fast as they are taken or paced at
// `mbps` MB/s (a piece every 10 ms).
struct PlainServer {
  PlainServer(qint64 bytes, int mbps) {
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--serve"), QString::number(bytes), QString::number(mbps)});
    while (!process.canReadLine() && process.waitForReadyRead(20000)) {
    }
    port = process.readLine().trimmed();
  }
  ~PlainServer() {
    process.kill();
    process.waitForFinished();
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(port) + "/runtime"; }
  QUrl url() const { return QUrl(base() + '/' + PrivacyRuntimeManager::kArchiveFileName); }

  QProcess process;
  QByteArray port;
};

inline int serve(qint64 bytes, int mbps) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const qint64 piece = mbps > 0 ? qint64(mbps) * 10000 : qint64(256) << 10;
  test::ScriptedResponse answer = test::ScriptedResponse::text(200, QByteArray(piece, 'a'));
  answer.omitContentLength = true;
  answer.repeatBody = std::max<qint64>(bytes / piece, 1);
  answer.withHeader("Content-Length", QByteArray::number(answer.repeatBody * piece));
  answer.chunkIntervalMs = mbps > 0 ? 10 : 0;
  test::ScriptedHttpServer server;
  server.setFallback([answer](const test::RecordedRequest&) { return answer; });
  std::printf("%u\n", server.port());
  std::fflush(stdout);
  for (;;) ::pause();
}

// One transfer's figures.
struct Transfer {
  double seconds = 0;
  double cpuSeconds = 0;
  double peakMB = 0;
  double addedMB = 0;  // the download's rise above where it started
  qint64 bytes = 0;
  int readings = 0;  // the download's progress readings
  QString failure;
};

// `curl -o` into `folder`, with its CPU time and peak memory as the kernel counts them.
inline Transfer curlOnce(const QUrl& url, const QString& certificate, bool http2, const QString& folder) {
  const QString file = folder + QStringLiteral("/curl.out");
  QList<QByteArray> words{
      "curl", "-s", "-S", "--noproxy", "*", "-o", QFile::encodeName(file), http2 ? "--http2" : "--http1.1"};
  if (!certificate.isEmpty()) words << "--cacert" << QFile::encodeName(certificate);
  words << url.toEncoded();
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Transfer transfer;
  QElapsedTimer clock;
  clock.start();
  pid_t child = 0;
  if (::posix_spawnp(&child, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
    transfer.failure = QStringLiteral("curl did not start");
    return transfer;
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  transfer.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  transfer.cpuSeconds = cpuSecondsOf(usage);
  transfer.peakMB = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
  transfer.bytes = QFileInfo(file).size();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) transfer.failure = QStringLiteral("curl ended %1").arg(status);
  QFile::remove(file);
  return transfer;
}

}  // namespace murmela::bench
