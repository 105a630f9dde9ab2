#include "common/ProcessOwner.h"
#include "support/TestRegistry.h"

#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace murmela;

class ProcessOwnerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void livenessAsSeenFromHere_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("expected");
    using L = ProcessOwner::Liveness;
    QTest::newRow("this process") << 0 << int(L::running);
    QTest::newRow("a process that ended, here") << 1 << int(L::ended);
    QTest::newRow("an earlier boot of this machine") << 2 << int(L::ended);
    QTest::newRow("another pid namespace") << 3 << int(L::unknown);
    QTest::newRow("another machine") << 4 << int(L::unknown);
    QTest::newRow("a later process that took the id") << 5 << int(L::ended);
    QTest::newRow("a dead id in another namespace") << 6 << int(L::unknown);
  }
  void livenessAsSeenFromHere() {
    QFETCH(int, change);
    QFETCH(int, expected);
    ProcessOwner owner = ProcessOwner::current();
    QVERIFY(!owner.machine.isEmpty());
    QCOMPARE(owner.startTicks == 0, processStartTicks(owner.pid) == 0);
    switch (change) {
      case 1: owner.pid = endedProcess(); break;
      case 2: owner.boot = QStringLiteral("0123456789abcdef"); break;
      case 3: owner.pidNamespace += QLatin1Char('7'); break;
      case 4: owner.machine = QStringLiteral("fedcba9876543210"); break;
      case 5: owner.startTicks += 1; break;
      case 6: owner.pid = endedProcess(); owner.pidNamespace += QLatin1Char('7'); break;
      default: break;
    }
    if (change == 5 && ProcessOwner::current().startTicks == 0) QSKIP("no process start times here");
    QCOMPARE(int(owner.liveness()), expected);
  }

  void nameTagsReadBackAndRefuseOtherForms() {
    const ProcessOwner& here = ProcessOwner::current();
    const QString tag = here.nameTag();
    for (const QChar c : {QLatin1Char('-'), QLatin1Char('/'), QLatin1Char(' ')}) QVERIFY(!tag.contains(c));
    const std::optional<ProcessOwner> read = ProcessOwner::fromNameTag(tag);
    QVERIFY(read.has_value());
    ProcessOwner expected = here;
    expected.startTicks = 0;  // a tag does not keep it
    QCOMPARE(*read, expected);
    QCOMPARE(int(read->liveness()), int(ProcessOwner::Liveness::running));
    for (const char* other : {"1234", "12.34", "x.1.ab.0123456789abcdef", "1.2.ab.0123", "1.2.AB.0123456789abcdef",
                              "1.2.ab.0123456789abcdef.9"})
      QVERIFY2(!ProcessOwner::fromNameTag(QString::fromLatin1(other)), other);
  }

 private:
  // The id of a child that has ended and been reaped.
  static long long endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }
};

MURMELA_TEST(ProcessOwnerTest)
#include "ProcessOwnerTest.moc"
