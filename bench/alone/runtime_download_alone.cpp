// The runtime archive download alone, in a process that loads no more than
// the download does (the core library and Qt Core), so that the download
// bench can measure its peak memory beside `curl -o`'s:
//
//   runtime_download_alone <url> <certificate file or ""> <folder>
//
// Downloads into <folder> and writes "<bytes> <readings> <seconds> <CPU
// seconds>" and a line with the failure, if any, to <folder>/report; the time
// and the CPU count from the request on.
#include "../ProcessCpu.h"
#include "privacy/PrivacyRuntimeDownload.h"
#include "privacy/PrivacyRuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace murmela;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  qputenv("no_proxy", "*");
  const QString folder = QFile::decodeName(argv[3]);
  PrivacyRuntimeDownload::Limits limits;
  limits.certificateAuthorities = QFile::decodeName(argv[2]);
  const double cpu = bench::processCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  int readings = 0;
  QString failure;
  std::optional<QString> staged;
  QEventLoop loop;
  PrivacyRuntimeDownload::start(
      QUrl::fromEncoded(argv[1]), folder + QStringLiteral("/runtime.tar.gz"),
      [&readings](const PrivacyRuntimeDownloadProgress&) { ++readings; },
      [&](std::optional<QString> file, std::exception_ptr error) {
        staged = std::move(file);
        if (error) failure = PrivacyRuntimeError::describe(error);
        loop.quit();
      },
      &app, limits);
  QTimer::singleShot(300000, &loop, &QEventLoop::quit);
  loop.exec();
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const double used = bench::processCpuSeconds() - cpu;
  const qint64 bytes = staged ? QFileInfo(*staged).size() : 0;
  if (staged) QFile::remove(*staged);
  QFile report(folder + QStringLiteral("/report"));
  if (!report.open(QIODevice::WriteOnly)) return 1;
  report.write(QStringLiteral("%1 %2 %3 %4\n%5")
                   .arg(bytes)
                   .arg(readings)
                   .arg(seconds, 0, 'g', 9)
                   .arg(used, 0, 'g', 9)
                   .arg(failure)
                   .toUtf8());
  return 0;
}
