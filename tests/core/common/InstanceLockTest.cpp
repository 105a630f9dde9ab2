/*
 * Tests InstanceLock::take where the lock call always fails with ENOLCK, as on a file system
 * without locks. One test races eight starts over a lock file left by a dead owner, 150 rounds in
 * a row, and counts how many took it each round. A data-driven test puts one leftover file beside
 * the lock, whose name or record ties it to an ended, live or foreign owner, then takes the lock
 * and checks which leftovers were removed.
 */
#include "common/InstanceLock.h"
#include "support/DeadLockRace.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace murmela;
using State = InstanceLock::State;

namespace {

// Fails every lock call with ENOLCK; the comma expression sets errno, then yields -1.
constexpr LockCall noLocks = [](int, int) { return errno = ENOLCK, -1; };

// A process of this machine, boot and pid namespace that has ended.
ProcessOwner endedOwner() {
  // Forks a child that exits at once and reaps it, so its pid is known to have ended. The owner
  // keeps this process's other fields, and startTicks is 0, as on an owner read back from a name
  // tag.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  ProcessOwner owner = ProcessOwner::current();
  owner.pid = ended;
  owner.startTicks = 0;
  return owner;
}

// True only if the file was opened for writing, truncating it, and every byte was written.
bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class InstanceLockTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Where no locks tell, starts that find one dead owner's lock at once take
  // it over one at a time: never two.
  void racingStartsOverADeadLockTakeItOnce() {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("murmela.lock"));
    const QByteArray dead = deadOwnersLock();
    // One race can pass by chance, so it is repeated 150 times with eight starts each, and every
    // round must report exactly one taker.
    for (int round = 0; round < 150; ++round) {
      const int took = startsThatTookDeadLock(path, dead, 8);
      QVERIFY2(took == 1, qPrintable(QStringLiteral("round %1: %2 took it").arg(round).arg(took)));
    }
  }

  // What starts left beside the lock goes once a start holds it, where they
  // have ended; what a live or unknown one left stays.
  void leftoversOfEndedStartsGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("removed");
    const ProcessOwner ended = endedOwner();
    // The same ended pid with different machine and boot fields, so this process cannot tell
    // whether that owner has ended.
    ProcessOwner elsewhere = ended;
    elsewhere.machine = QStringLiteral("0123456789abcdef");
    elsewhere.boot = QStringLiteral("fedcba9876543210");
    ProcessOwner parent = ProcessOwner::current();  // another start, still running
    // The parent is still running while the test runs, so its tag names a live owner.
    parent.pid = ::getppid();
    const QByteArray endedRecord = InstanceLock::recordOf({ended, QStringLiteral("here"), {}, false, {}});
    const QByteArray liveRecord =
        InstanceLock::recordOf({ProcessOwner::current(), QStringLiteral("here"), {}, false, {}});
    QTest::newRow("a killed start's new lock") << "murmela.lock." + ended.nameTag() + ".new" << endedRecord << true;
    QTest::newRow("an earlier version's lock moved aside")
        << "murmela.lock." + ended.nameTag() + ".ended" << endedRecord << true;
    QTest::newRow("a killed start's takeover claim")
        << QStringLiteral("murmela.lock.takeover-0123456789abcdef.3") << endedRecord << true;
    QTest::newRow("a live start's takeover claim")
        << QStringLiteral("murmela.lock.takeover-0123456789abcdef.4") << liveRecord << false;
    QTest::newRow("a new lock of another machine's start")
        << "murmela.lock." + elsewhere.nameTag() + ".new" << endedRecord << false;
    QTest::newRow("a new lock of a live start") << "murmela.lock." + parent.nameTag() + ".new" << liveRecord << false;
  }
  void leftoversOfEndedStartsGo() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, removed);
    const QTemporaryDir dir;
    QVERIFY(write(dir.filePath(name), content));
    // take must succeed even with no locks; afterwards the leftover exists only where its row
    // expects it to be kept.
    const InstanceLock lock = InstanceLock::take(dir.filePath(QStringLiteral("murmela.lock")), noLocks);
    QCOMPARE(lock.state(), State::taken);
    QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
  }
};

MURMELA_TEST(InstanceLockTest)
#include "InstanceLockTest.moc"
