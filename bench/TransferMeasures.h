#pragma once
// What the download bench measures its clients with: CPU time, the plain
// HTTP server in a child process, and a client (`curl -o`, the download) in a
// process of its own, as the kernel counts it.

#include "ProcessCpu.h"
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
#include <limits>
#include <vector>

extern char** environ;

namespace murmela::bench {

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
// `bytes` with their length announced (0: an endless chunked body), as fast
// as they are taken or paced at `mbps` MB/s (a piece every 10 ms).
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
  if (bytes > 0) {
    answer.omitContentLength = true;
    answer.repeatBody = std::max<qint64>(bytes / piece, 1);
    answer.withHeader("Content-Length", QByteArray::number(answer.repeatBody * piece));
  } else {
    answer.chunkedWithoutLength = true;
    answer.repeatBody = std::numeric_limits<qint64>::max();
  }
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
  double peakMB = 0;  // of the process that made the transfer, and of it alone
  qint64 bytes = 0;
  int readings = 0;  // the download's progress readings
  QString failure;
};

// A program run in a process of its own under /usr/bin/time, whose figure of
// peak memory is that process's alone: a child spawned from this process
// reports this one's high-water mark in ru_maxrss where that is higher (a
// posix_spawn shares the parent's memory until it runs the program), while
// /usr/bin/time forks the program from itself, a small process. `folder`
// holds its note of the peak.
inline Transfer runApart(const QList<QByteArray>& command, const QString& folder) {
  const QString note = folder + QStringLiteral("/peak");
  QList<QByteArray> words{"/usr/bin/time", "-f", "%M", "-o", QFile::encodeName(note)};
  words += command;
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  Transfer transfer;
  QElapsedTimer clock;
  clock.start();
  pid_t child = 0;
  if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    transfer.failure = QStringLiteral("/usr/bin/time did not start (./Scripts/bootstrap installs it)");
    return transfer;
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  transfer.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  transfer.cpuSeconds = cpuSecondsOf(usage);  // the program's and the small time's
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    transfer.failure = QStringLiteral("%1 ended %2").arg(QString::fromLocal8Bit(command.value(0))).arg(status);
  // time puts "Command exited with non-zero status N" before its figure.
  QFile file(note);
  const QList<QByteArray> lines =
      file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n') : QList<QByteArray>();
  transfer.peakMB = lines.value(lines.size() - 1).toDouble() * 1024 / 1e6;  // KiB
  QFile::remove(note);
  return transfer;
}

// `curl -o` into `folder`, its CPU time and its own peak memory.
inline Transfer curlOnce(const QUrl& url, const QString& certificate, bool http2, const QString& folder) {
  const QString file = folder + QStringLiteral("/curl.out");
  QList<QByteArray> words{
      "curl", "-s", "-S", "--noproxy", "*", "-o", QFile::encodeName(file), http2 ? "--http2" : "--http1.1"};
  if (!certificate.isEmpty()) words << "--cacert" << QFile::encodeName(certificate);
  words << url.toEncoded();
  Transfer transfer = runApart(words, folder);
  transfer.bytes = QFileInfo(file).size();
  QFile::remove(file);
  return transfer;
}

// The download in a process of its own (runtime_download_alone, beside this
// program): its time, CPU and readings as it counts them (from the request
// on), its peak as the kernel counts it.
inline Transfer downloadApart(const QUrl& url, const QString& certificate, const QString& folder) {
  const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/runtime_download_alone");
  Transfer transfer = runApart(
      {QFile::encodeName(program), url.toEncoded(), QFile::encodeName(certificate), QFile::encodeName(folder)}, folder);
  QFile report(folder + QStringLiteral("/report"));
  if (!report.open(QIODevice::ReadOnly)) return transfer;
  const QByteArray text = report.readAll();
  report.remove();
  const QList<QByteArray> figures = text.left(text.indexOf('\n')).split(' ');
  transfer.bytes = figures.value(0).toLongLong();
  transfer.readings = figures.value(1).toInt();
  transfer.seconds = figures.value(2).toDouble();
  transfer.cpuSeconds = figures.value(3).toDouble();
  if (const QString failure = QString::fromUtf8(text.mid(text.indexOf('\n') + 1)); !failure.isEmpty())
    transfer.failure = failure;
  return transfer;
}

}  // namespace murmela::bench
