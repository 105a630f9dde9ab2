/*
 * Reruns one test function in a child copy of this executable, with a temporary home and a marker
 * variable set, and reports whether it passed there; inFreshProcess reads that marker so the child
 * runs the body instead of starting another child.
 */
#include "support/FreshProcess.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace murmela::test {
namespace {

const QString kMarker = QStringLiteral("MURMELA_FRESH_PROCESS");

}  // namespace

FreshRun runInFreshProcess(const char* testClass, const char* function) {
  QTemporaryDir home;
  QProcessEnvironment environment = environmentWithHome(home.path());
  environment.insert(kMarker, QStringLiteral("1"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("-class"), QString::fromLatin1(testClass), QString::fromLatin1(function)});
  FreshRun run;
  // A child still running after two minutes is killed and reaped, so its exit status can still be
  // read.
  if (!child.waitForFinished(120'000)) {
    child.kill();
    child.waitForFinished();
  }
  run.output = child.readAll();
  // A child that exits cleanly but never ran the function fails, since its output must also hold
  // Qt Test's PASS line for exactly that class and function.
  run.passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
               run.output.contains(QByteArray("PASS   : ") + testClass + "::" + function + "()");
  return run;
}

bool inFreshProcess() { return qEnvironmentVariableIsSet(qPrintable(kMarker)); }

}  // namespace murmela::test
