#include "common/AppPaths.h"
#include "shell/StartRefusal.h"
#include "support/TestRegistry.h"

#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <thread>

using namespace murmela;
using Claim = SingleInstance::Claim;
using State = InstanceLock::State;

namespace {

constexpr LockCall noLocks = [](int, int) { return errno = ENOLCK, -1; };
const char* nameOf(LockCall lock) { return lock == noLocks ? "no locks" : "flock"; }

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { AppPaths::overrideAppFolder((dir_ = std::make_unique<QTemporaryDir>())->path()); }
  void cleanup() { AppPaths::reset(); }

  // With or without file locks: a second start is refused while the first
  // runs (no second writer of the share cache), and takes over once it is killed.
  void heldUntilItsHolderEnds_data() {
    QTest::addColumn<LockCall>("lock");
    QTest::addColumn<bool>("killed");
    for (const LockCall lock : {kSystemLock, noLocks})
      for (const bool killed : {false, true})
        QTest::addRow("%s, %s", nameOf(lock), killed ? "killed" : "running") << lock << killed;
  }
  void heldUntilItsHolderEnds() {
    QFETCH(LockCall, lock);
    QFETCH(bool, killed);
    const QString path = dir_->filePath(QStringLiteral("murmela.lock"));
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    if (child == 0) {  // takes the lock and waits to be killed
      const InstanceLock held = InstanceLock::take(path, lock);
      const char taken = held.state() == State::taken;
      if (::write(ready[1], &taken, 1) == 1) ::pause();
      ::_exit(0);
    }
    const auto end = [child] { ::kill(child, SIGKILL), ::waitpid(child, nullptr, 0); };
    const auto ending = qScopeGuard(end);  // also where a check fails
    char taken = 0;
    QVERIFY(::read(ready[0], &taken, 1) == 1 && taken);
    if (killed) end();
    {
      const InstanceLock next = InstanceLock::take(path, lock);
      QCOMPARE(next.state(), killed ? State::taken : State::heldHere);
      QCOMPARE(next.holder()->owner.pid, killed ? ::getpid() : child);
    }
    QCOMPARE(QFile::exists(path), !killed);  // a lock taken goes with its holder
  }

  // A lock of another machine or pid namespace is kept; one of a process that ended is not.
  void keptUnlessItsHolderEnded_data() {
    QTest::addColumn<LockCall>("lock");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<State>("expected");
    InstanceLock::Holder live{ProcessOwner::current(), QStringLiteral("here"), {}}, sandboxed = live;
    sandboxed.owner.pidNamespace = QStringLiteral("1");
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    QTest::addRow("running here, flock") << kSystemLock << InstanceLock::recordOf(live) << State::heldHere;
    QTest::addRow("another machine, flock") << kSystemLock << InstanceLock::recordOf(far()) << State::heldElsewhere;
    QTest::addRow("another machine, no locks") << noLocks << InstanceLock::recordOf(far()) << State::heldElsewhere;
    QTest::addRow("another pid namespace") << noLocks << InstanceLock::recordOf(sandboxed) << State::heldElsewhere;
    QTest::addRow("earlier form, elsewhere") << noLocks << QByteArray("1\nmurmela\nfar-away\n") << State::heldElsewhere;
    QTest::addRow("a record cut off, no locks") << noLocks << QByteArray() << State::taken;
    QTest::addRow("earlier form, ended here")
        << noLocks << QByteArray::number(ended) + "\nmurmela\n" + QSysInfo::machineHostName().toUtf8() << State::taken;
  }
  void keptUnlessItsHolderEnded() {
    QFETCH(LockCall, lock);
    QFETCH(QByteArray, record);
    QFETCH(State, expected);
    const QString path = writeLock(record);
    const InstanceLock taken = InstanceLock::take(path, lock);
    QCOMPARE(taken.state(), expected);
    QCOMPARE(*taken.holder(), *InstanceLock::holderOf(contents(path)));
    if (expected != State::taken) QCOMPARE(contents(path), record);
  }

  // A live first instance brings its window forward for a later start.
  void aLiveFirstInstanceHandsOver_data() {
    QTest::addColumn<LockCall>("lock");
    for (const LockCall lock : {kSystemLock, noLocks}) QTest::addRow("%s", nameOf(lock)) << lock;
  }
  void aLiveFirstInstanceHandsOver() {
    QFETCH(LockCall, lock);
    SingleInstance first(lock);
    QCOMPARE(first.claim(), Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    std::atomic<int> later{-1};
    const std::jthread start([&] { later = int(SingleInstance(lock).claim()); });
    QTRY_COMPARE_WITH_TIMEOUT(later, int(Claim::handedOver), 10000);
    QCOMPARE(activated.count(), 1);
  }

  // Another machine's lock refuses the start in a window that names the
  // machine, since when, and the lock file to remove.
  void anotherMachinesLockIsSaidInAWindow() {
    const QString path = writeLock(InstanceLock::recordOf(far()));
    SingleInstance start;
    QCOMPARE(start.claim(), Claim::heldElsewhere);
    const QString text = startRefusalText(Claim::heldElsewhere, start.holder(), start.lockPath());
    const QString expected = QStringLiteral(
        "Murmela is already open on the machine \u201Cfar-away\u201D since Sunday, December 13, 2026 at 2:42 AM. Quit "
        "it there, then start Murmela here again. If that machine crashed or is switched off, remove the lock file %1 "
        "and start Murmela again.");
    QCOMPARE(text, expected.arg(path));
    const std::unique_ptr<QMessageBox> window = makeStartRefusalDialog(text);
    QCOMPARE(window->text(), text);
    QCOMPARE(window->accessibleName(), QStringLiteral("Murmela cannot start"));
    QCOMPARE(window->accessibleDescription(), QString());  // a reader says the text once, as the alert's label
    QCOMPARE(window->buttons().size(), 1);
    QCOMPARE(window->escapeButton(), window->buttons().front());
  }

 private:
  static InstanceLock::Holder far() {
    InstanceLock::Holder holder{ProcessOwner::current(), QStringLiteral("far-away"),
                                QDateTime(QDate(2026, 12, 13), QTime(7, 42), Qt::UTC)};
    holder.owner.machine = QStringLiteral("0123456789abcdef");
    return holder;
  }
  // A lock file written a minute ago.
  QString writeLock(const QByteArray& record) {
    QFile file(dir_->filePath(QStringLiteral("murmela.lock")));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(record) == record.size() && file.flush() &&
                         file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    return written ? file.fileName() : QString();
  }
  std::unique_ptr<QTemporaryDir> dir_;
};

MURMELA_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
