#include "common/InstanceLock.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace murmela;
using State = InstanceLock::State;

namespace {

constexpr LockCall noLocks = [](int, int) { return errno = ENOLCK, -1; };

// A process of this machine, boot and pid namespace that has ended.
ProcessOwner endedOwner() {
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  ProcessOwner owner = ProcessOwner::current();
  owner.pid = ended;
  owner.startTicks = 0;
  return owner;
}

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
    constexpr int kStarts = 8, kRounds = 150;
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("murmela.lock"));
    const QByteArray dead = InstanceLock::recordOf({endedOwner(), QStringLiteral("here"), {}, false, {}});
    for (int round = 0; round < kRounds; ++round) {
      QVERIFY(write(path, dead));
      int go[2], told[2];
      QVERIFY(::pipe(go) == 0 && ::pipe(told) == 0);
      pid_t starts[kStarts];
      for (pid_t& start : starts) {
        if ((start = ::fork()) != 0) continue;
        char byte = 0;
        ::close(go[1]);
        if (::read(go[0], &byte, 1) != 0) ::_exit(3);  // all go when the pipe closes
        const InstanceLock lock = InstanceLock::take(path, noLocks);
        byte = char('0' + int(lock.state()));
        if (::write(told[1], &byte, 1) != 1) ::_exit(3);
        ::read(go[0], &byte, 1);  // held until the round ends
        ::_exit(0);
      }
      ::close(go[1]);
      QByteArray states;
      for (char byte = 0; states.size() < kStarts && ::read(told[0], &byte, 1) == 1;) states += byte;
      for (const pid_t start : starts) ::kill(start, SIGKILL), ::waitpid(start, nullptr, 0);
      ::close(go[0]), ::close(told[0]), ::close(told[1]);
      QCOMPARE(states.size(), kStarts);
      QVERIFY2(states.count(char('0' + int(State::taken))) == 1,
               qPrintable(QStringLiteral("round %1: states %2").arg(round).arg(QString::fromLatin1(states))));
      for (const QString& left : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(left));
    }
  }

  // What starts left beside the lock goes once a start holds it, where they
  // have ended; what a live or unknown one left stays.
  void leftoversOfEndedStartsGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("removed");
    const ProcessOwner ended = endedOwner();
    ProcessOwner elsewhere = ended;
    elsewhere.machine = QStringLiteral("0123456789abcdef");
    elsewhere.boot = QStringLiteral("fedcba9876543210");
    ProcessOwner parent = ProcessOwner::current();  // another start, still running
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
    const InstanceLock lock = InstanceLock::take(dir.filePath(QStringLiteral("murmela.lock")), noLocks);
    QCOMPARE(lock.state(), State::taken);
    QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
  }
};

MURMELA_TEST(InstanceLockTest)
#include "InstanceLockTest.moc"
