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

int noLocks(int, int) {
  errno = ENOLCK;
  return -1;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A child process that takes the lock and waits; killed (SIGKILL) at the latest when it goes.
struct LockingChild {
  pid_t pid = -1;
  char state = -1;
  LockingChild(const QString& path, LockCall lock) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    if ((pid = ::fork()) == 0) {
      const InstanceLock held = InstanceLock::take(path, lock);
      const char taken = char(held.state());
      if (::write(ready[1], &taken, 1) == 1) ::pause();
      ::_exit(0);
    }
    if (::read(ready[0], &state, 1) != 1) state = -1;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  void kill() {
    if (pid > 0) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~LockingChild() { kill(); }
};

}  // namespace

class InstanceLockTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A second start is refused while the first runs, with or without file
  // locks (so no second writer of the share cache can run), and takes over
  // the lock of one killed by SIGKILL.
  void heldUntilItsHolderEnds_data() {
    QTest::addColumn<bool>("locks");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<int>("expected");
    for (const bool locks : {true, false}) {
      QTest::addRow("%s, running", locks ? "flock" : "no locks") << locks << false << int(State::heldHere);
      QTest::addRow("%s, killed", locks ? "flock" : "no locks") << locks << true << int(State::taken);
    }
  }
  void heldUntilItsHolderEnds() {
    QFETCH(bool, locks);
    QFETCH(bool, killed);
    QFETCH(int, expected);
    const LockCall call = locks ? kSystemLock : noLocks;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("murmela.lock"));
    LockingChild first(path, call);
    QCOMPARE(int(first.state), int(State::taken));
    if (killed) first.kill();
    const QByteArray left = contents(path);
    {
      const InstanceLock next = InstanceLock::take(path, call);
      QCOMPARE(int(next.state()), expected);
      QVERIFY(next.holder());
      QCOMPARE(next.holder()->owner.pid, killed ? ::getpid() : first.pid);
      QCOMPARE(contents(path) == left, !killed);
    }
    QCOMPARE(QFile::exists(path), !killed);  // a lock taken goes with its holder
  }

  // A lock that a process of another machine or pid namespace holds, as far
  // as anything here can tell, is kept; one of a process that ended is not.
  void keptUnlessItsHolderEnded_data() {
    QTest::addColumn<bool>("locks");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("host");
    InstanceLock::Holder far{ProcessOwner::current(), QStringLiteral("far-away"),
                             QDateTime(QDate(2026, 12, 13), QTime(7, 42), Qt::UTC)};
    far.owner.machine = QStringLiteral("0123456789abcdef");
    InstanceLock::Holder sandboxed{ProcessOwner::current(), QSysInfo::machineHostName(), {}};
    sandboxed.owner.pidNamespace = QStringLiteral("1");
    const QByteArray farRecord = InstanceLock::recordOf(far);
    const QByteArray ended = QByteArray::number(endedProcess()) + "\nmurmela\n" + QSysInfo::machineHostName().toUtf8();
    const int elsewhere = int(State::heldElsewhere);
    QTest::addRow("another machine, flock") << true << farRecord << elsewhere << far.hostName;
    QTest::addRow("another machine, no locks") << false << farRecord << elsewhere << far.hostName;
    QTest::addRow("another pid namespace") << false << InstanceLock::recordOf(sandboxed) << elsewhere
                                           << sandboxed.hostName;
    QTest::addRow("earlier form, another host") << false << QByteArray("1\nmurmela\nfar-away\n") << elsewhere
                                                << far.hostName;
    QTest::addRow("earlier form, ended here") << false << ended << int(State::taken) << QSysInfo::machineHostName();
  }
  void keptUnlessItsHolderEnded() {
    QFETCH(bool, locks);
    QFETCH(QByteArray, record);
    QFETCH(int, expected);
    QFETCH(QString, host);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("murmela.lock"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(record) == record.size());
    file.close();
    const InstanceLock lock = InstanceLock::take(path, locks ? kSystemLock : noLocks);
    QCOMPARE(int(lock.state()), expected);
    QCOMPARE(lock.holder()->hostName, host);
    if (expected == int(State::taken)) return;
    QCOMPARE(contents(path), record);
    QCOMPARE(*lock.holder(), *InstanceLock::holderOf(record));
  }

 private:
  static pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }
};

MURMELA_TEST(InstanceLockTest)
#include "InstanceLockTest.moc"
