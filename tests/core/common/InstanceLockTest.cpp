#include "common/InstanceLock.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace murmela;
using State = InstanceLock::State;

namespace {

int noLocks(int, int) { return errno = ENOLCK, -1; }

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A child that takes the lock and waits until it is killed (SIGKILL).
struct LockingChild {
  pid_t pid = ::fork();
  char state = -1;
  LockingChild(const QString& path, LockCall lock, int ready[2]) {
    if (pid == 0) {
      const InstanceLock held = InstanceLock::take(path, lock);
      const char taken = char(held.state() == State::taken);
      if (::write(ready[1], &taken, 1) == 1) ::pause();
      ::_exit(0);
    }
    if (::read(ready[0], &state, 1) != 1) state = -1;
  }
  void kill() { pid = pid > 0 && ::kill(pid, SIGKILL) == 0 && ::waitpid(pid, nullptr, 0) ? -1 : pid; }
  ~LockingChild() { kill(); }
};

}  // namespace

class InstanceLockTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // With or without file locks, a second start is refused while the first
  // runs (no second writer of the share cache) and takes over once it is killed.
  void heldUntilItsHolderEnds_data() {
    QTest::addColumn<bool>("locks");
    QTest::addColumn<bool>("killed");
    for (const bool locks : {true, false}) {
      QTest::addRow("%s, running", locks ? "flock" : "no locks") << locks << false;
      QTest::addRow("%s, killed", locks ? "flock" : "no locks") << locks << true;
    }
  }
  void heldUntilItsHolderEnds() {
    QFETCH(bool, locks);
    QFETCH(bool, killed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("murmela.lock"));
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    LockingChild first(path, locks ? kSystemLock : noLocks, ready);
    QCOMPARE(first.state, char(1));
    if (killed) first.kill();
    const QByteArray left = contents(path);
    {
      const InstanceLock next = InstanceLock::take(path, locks ? kSystemLock : noLocks);
      QCOMPARE(next.state(), killed ? State::taken : State::heldHere);
      QCOMPARE(next.holder()->owner.pid, killed ? ::getpid() : first.pid);
      QCOMPARE(contents(path) == left, !killed);
    }
    QCOMPARE(QFile::exists(path), !killed);  // a lock taken goes with its holder
  }

  // A lock of another machine or pid namespace is kept; one of a process that ended is not.
  void keptUnlessItsHolderEnded_data() {
    QTest::addColumn<bool>("locks");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("host");  // empty: taken
    InstanceLock::Holder far{ProcessOwner::current(), QStringLiteral("far"), QDateTime::currentDateTimeUtc()};
    far.owner.machine = QStringLiteral("0123456789abcdef");
    InstanceLock::Holder sandboxed{ProcessOwner::current(), QStringLiteral("here"), {}};
    sandboxed.owner.pidNamespace = QStringLiteral("1");
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    QTest::addRow("another machine, flock") << true << InstanceLock::recordOf(far) << far.hostName;
    QTest::addRow("another machine, no locks") << false << InstanceLock::recordOf(far) << far.hostName;
    QTest::addRow("another pid namespace") << false << InstanceLock::recordOf(sandboxed) << sandboxed.hostName;
    QTest::addRow("earlier form, another host") << false << QByteArray("1\nmurmela\nfar\n") << far.hostName;
    QTest::addRow("earlier form, ended here")
        << false << QByteArray::number(ended) + "\nmurmela\n" + QSysInfo::machineHostName().toUtf8() << QString();
  }
  void keptUnlessItsHolderEnded() {
    QFETCH(bool, locks);
    QFETCH(QByteArray, record);
    QFETCH(QString, host);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("murmela.lock")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(record) == record.size());
    file.close();
    const InstanceLock lock = InstanceLock::take(file.fileName(), locks ? kSystemLock : noLocks);
    QCOMPARE(lock.state(), host.isEmpty() ? State::taken : State::heldElsewhere);
    QCOMPARE(*lock.holder(), host.isEmpty() ? *InstanceLock::holderOf(contents(file.fileName()))
                                            : *InstanceLock::holderOf(record));
    QCOMPARE(lock.holder()->hostName, host.isEmpty() ? QSysInfo::machineHostName() : host);
    if (!host.isEmpty()) QCOMPARE(contents(file.fileName()), record);
  }
};

MURMELA_TEST(InstanceLockTest)
#include "InstanceLockTest.moc"
