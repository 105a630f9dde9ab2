// Two test classes on the shared test main, for TestMainTest. MURMELA_CRASH
// names what goes wrong and in which class ("abort second", "throw first");
// the first class logs while a test environment of its own is the
// application folder and ignores SIGPIPE, the second logs after that folder
// went and writes to a pipe with no reader.
#include "common/AnalysisLogger.h"
#include "support/TestEnvironment.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

bool firstRan = false;  // the second class runs alone or first when asked to

void crashIfNamed(const char* where) {
  const QByteArray crash = qgetenv("MURMELA_CRASH");
  if (crash == QByteArray("abort ") + where) std::abort();
  if (crash == QByteArray("throw ") + where) throw std::runtime_error("thrown in a test");
}

}  // namespace

class FirstOfTwo : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void logsInItsOwnFolder() {
    const murmela::test::TestEnvironment environment;
    murmela::AnalysisLogger::log(QStringLiteral("a line from the first class"));
    ::signal(SIGPIPE, SIG_IGN);  // as Qt does once it has used a socket
    firstRan = true;
    crashIfNamed("first");
  }
};

class SecondOfTwo : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void logsAfterTheFirstFolderWent() {
    crashIfNamed("second");
    murmela::AnalysisLogger::log(QStringLiteral("a line from the second class"));
    murmela::AnalysisLogger::shared().waitForPendingWrites();
    if (!firstRan) return;
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    ::close(ends[0]);
    QVERIFY(::write(ends[1], "x", 1) == -1 && errno == EPIPE);  // still ignored
    ::close(ends[1]);
  }
};

MURMELA_TEST(FirstOfTwo)
MURMELA_TEST(SecondOfTwo)

#include "TwoTestClasses.moc"
