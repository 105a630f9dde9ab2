#include "common/AnalysisLogger.h"
#include "common/AppPaths.h"
#include "shell/StartRefusal.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QUuid>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <functional>
#include <thread>

using namespace murmela;
using Claim = SingleInstance::Claim;
using State = InstanceLock::State;

namespace {

constexpr LockCall noLocks = [](int, int) { return errno = ENOLCK, -1; };
constexpr LockCall failingIo = [](int, int) { return errno = EIO, -1; };  // some FUSE mounts
const char* nameOf(LockCall lock) { return lock == noLocks ? "no locks" : lock == failingIo ? "EIO" : "flock"; }

// Runs `body` in a process of its own, in a pid namespace of its own where
// `sandboxed` (as a Flatpak, bwrap --unshare-pid or unshare -p start would;
// its first process runs the body, and the one returned waits for it and
// ends with it).
pid_t inProcessOfItsOwn(bool sandboxed, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (sandboxed) {
    if (::unshare(CLONE_NEWPID) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) ::_exit(2);
    if (const pid_t inner = ::fork(); inner != 0) {
      ::waitpid(inner, nullptr, 0);
      ::_exit(0);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // and ends, with its namespace, when the one returned is killed
  }
  body();
  ::_exit(0);
}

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

  // With or without file locks, and in a sandbox or not: a second start is
  // refused while the first runs (no second writer of the share cache), and
  // takes over once it is killed, except where only the record could tell
  // and a namespace nothing here can see held it.
  void heldUntilItsHolderEnds_data() {
    QTest::addColumn<LockCall>("lock");
    QTest::addColumn<bool>("sandboxed");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<State>("expected");
    for (const LockCall lock : {kSystemLock, noLocks, failingIo})
      for (const bool killed : {false, true})
        QTest::addRow("%s, %s", nameOf(lock), killed ? "killed" : "running")
            << lock << false << killed << (killed ? State::taken : State::heldHere);
    QTest::addRow("flock, in a sandbox, running") << kSystemLock << true << false << State::heldHere;
    QTest::addRow("flock, in a sandbox, killed") << kSystemLock << true << true << State::taken;
    QTest::addRow("no locks, in a sandbox, running") << noLocks << true << false << State::heldHere;
    QTest::addRow("no locks, in a sandbox, killed") << noLocks << true << true << State::heldElsewhere;
  }
  void heldUntilItsHolderEnds() {
    QFETCH(LockCall, lock);
    QFETCH(bool, sandboxed);
    QFETCH(bool, killed);
    QFETCH(State, expected);
    const QString path = dir_->filePath(QStringLiteral("murmela.lock"));
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = inProcessOfItsOwn(sandboxed, [&] {  // takes the lock and waits to be killed
      const InstanceLock held = InstanceLock::take(path, lock);
      // Its pid as it recorded it, and as this /proc (the test's) names it.
      const long long pids[2] = {
          held.state() == State::taken ? held.holder()->owner.pid : 0,
          QFile::symLinkTarget(QStringLiteral("/proc/self")).section(QLatin1Char('/'), -1).toLongLong()};
      if (::write(ready[1], pids, sizeof pids) == sizeof pids) ::pause();
    });
    long long pids[2] = {0, child};
    const auto end = [child, &pids] {  // in a sandbox, the one returned reaps the holder, then ends
      ::kill(pid_t(pids[1]), SIGKILL), ::waitpid(child, nullptr, 0);
    };
    const auto ending = qScopeGuard(end);  // also where a check fails
    ::close(ready[1]);
    const auto closing = qScopeGuard([&ready] { ::close(ready[0]); });
    if (::read(ready[0], pids, sizeof pids) != sizeof pids) QSKIP("no pid namespace can be made here");
    const long long holder = pids[0];
    QVERIFY(holder != 0);
    if (killed) end();
    {
      const InstanceLock next = InstanceLock::take(path, lock);
      QCOMPARE(next.state(), expected);
      QCOMPARE(next.holder()->owner.pid, expected == State::taken ? ::getpid() : holder);
    }
    QCOMPARE(QFile::exists(path), expected != State::taken);  // a lock taken goes with its holder
  }

  // A lock of another machine or pid namespace is kept; one of a process that ended is not.
  void keptUnlessItsHolderEnded_data() {
    QTest::addColumn<LockCall>("lock");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<State>("expected");
    InstanceLock::Holder unflocked{ProcessOwner::current(), QStringLiteral("here"), {}, false, {}},
        sandboxed = unflocked;
    sandboxed.owner.pidNamespace = QStringLiteral("1");  // no namespace of this machine's
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    // The previous versions' form: pid, program, host, machine id, boot id.
    const QByteArray self = QByteArray::number(::getpid()), here = QSysInfo::machineHostName().toUtf8();
    const QByteArray program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName().toUtf8();
    const auto earlier = [&](const QByteArray& name, const QByteArray& boot) {
      return self + '\n' + name + '\n' + here + '\n' + QSysInfo::machineUniqueId() + '\n' + boot + '\n';
    };
    QTest::addRow("running here, taken without flock") << kSystemLock << recordOf(unflocked) << State::heldHere;
    QTest::addRow("a sandbox's, taken without flock") << kSystemLock << recordOf(sandboxed) << State::heldElsewhere;
    // The last version's record says nothing of flock; it took it wherever it worked.
    QTest::addRow("the last version's, of a sandbox, now free")
        << kSystemLock << recordOf(sandboxed).replace("flock=none\n", "") << State::taken;
    QTest::addRow("another machine, flock") << kSystemLock << recordOf(far()) << State::heldElsewhere;
    QTest::addRow("another machine, no locks") << noLocks << recordOf(far()) << State::heldElsewhere;
    QTest::addRow("a record cut off, no locks") << noLocks << QByteArray() << State::taken;
    QTest::addRow("earlier form, elsewhere") << noLocks << QByteArray("1\nmurmela\nfar-away\n") << State::heldElsewhere;
    QTest::addRow("earlier form, ended here")
        << noLocks << QByteArray::number(ended) + "\nmurmela\n" + here << State::taken;
    QTest::addRow("earlier form, an earlier boot, its pid taken since")
        << noLocks << earlier(program, QUuid::createUuid().toByteArray(QUuid::WithoutBraces)) << State::taken;
    QTest::addRow("earlier form, this boot, its pid another program's")
        << noLocks << earlier("murmela", QSysInfo::bootUniqueId()) << State::taken;
    QTest::addRow("earlier form, this boot, running")
        << noLocks << earlier(program, QSysInfo::bootUniqueId()) << State::heldHere;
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

  // A live first instance brings its window forward for a later start, also
  // from another pid namespace of this machine that shares the runtime folder.
  void aLiveFirstInstanceHandsOver_data() {
    QTest::addColumn<LockCall>("lock");
    QTest::addColumn<bool>("sandboxed");
    for (const LockCall lock : {kSystemLock, noLocks, failingIo})
      for (const bool sandboxed : {false, true})
        QTest::addRow("%s%s", nameOf(lock), sandboxed ? ", another pid namespace" : "") << lock << sandboxed;
  }
  void aLiveFirstInstanceHandsOver() {
    QFETCH(LockCall, lock);
    QFETCH(bool, sandboxed);
    SingleInstance first(lock);
    QCOMPARE(first.claim(), Claim::first);
    if (sandboxed) {  // its record rewritten in place, as a sandbox's instance would have written it
      InstanceLock::Holder holder = *first.holder();
      holder.owner.pidNamespace = QStringLiteral("1");
      QFile file(first.lockPath());
      QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(0) && file.write(recordOf(holder)) > 0);
    }
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    std::atomic<int> later{-1};
    const std::jthread start([&] { later = int(SingleInstance(lock).claim()); });
    QTRY_COMPARE_WITH_TIMEOUT(later, int(Claim::handedOver), 10000);
    QCOMPARE(activated.count(), 1);
  }

  // Only where no lock file can be made does a start run unguarded, and the
  // log says so.
  void noLockFileMeansUnguardedAndLogged() {
    QFile blocker(dir_->filePath(QStringLiteral("a file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    AppPaths::overrideAppFolder(blocker.fileName() + QStringLiteral("/murmela-app"));
    AnalysisLogger::shared().clearLines();
    QCOMPARE(SingleInstance(failingIo).claim(), Claim::unguarded);
    const QStringList logged = AnalysisLogger::shared().lines();
    QVERIFY2(logged.size() == 1 && logged.front().contains(QStringLiteral("SingleInstance: the lock ")) &&
                 logged.front().contains(QStringLiteral("Murmela runs without the guard that refuses a second start.")),
             qPrintable(logged.join(QLatin1Char('\n'))));
  }

  // A lock of another machine, or of a sandbox of this one, refuses the start
  // in a window that names where, since when, and the lock file to remove;
  // the keys reach its text to select it.
  void aLockHeldElsewhereIsSaidInAWindow_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("expected");
    InstanceLock::Holder sandboxed = far();
    sandboxed.owner = ProcessOwner::current();
    sandboxed.owner.pidNamespace = QStringLiteral("1");
    sandboxed.flocked = false;
    QTest::addRow("another machine")
        << recordOf(far())
        << QStringLiteral(
               "Murmela is already open on the machine \u201Cfar-away\u201D since Sunday, December 13, 2026 at 2:42 "
               "AM. Quit it there, then start Murmela here again. If that machine crashed or is switched off, remove "
               "the lock file %1 and start Murmela again.");
    QTest::addRow("a sandbox of this machine")
        << recordOf(sandboxed)
        << QStringLiteral(
               "Murmela is already open in another container or sandbox on this machine since Sunday, December 13, "
               "2026 at 2:42 AM. Quit it there, then start Murmela here again. If it is no longer running there, "
               "remove the lock file %1 and start Murmela again.");
  }
  void aLockHeldElsewhereIsSaidInAWindow() {
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);
    const QString path = writeLock(record);
    SingleInstance start(noLocks);  // no sandbox's instance answers here
    QCOMPARE(start.claim(), Claim::heldElsewhere);
    const QString text = startRefusalText(Claim::heldElsewhere, start.holder(), start.lockPath());
    QCOMPARE(text, expected.arg(path));
    const std::unique_ptr<QMessageBox> window = makeStartRefusalDialog(text);
    QCOMPARE(window->text(), text);
    QCOMPARE(window->accessibleName(), QStringLiteral("Murmela cannot start"));
    QCOMPARE(window->accessibleDescription(), QString());  // a reader says the text once, as the alert's label
    QCOMPARE(window->buttons().size(), 1);
    QCOMPARE(window->escapeButton(), window->buttons().front());
    const QLabel* label = window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label && label->text() == text && (label->focusPolicy() & Qt::TabFocus));
  }

 private:
  static QByteArray recordOf(const InstanceLock::Holder& holder) { return InstanceLock::recordOf(holder); }
  static InstanceLock::Holder far() {
    InstanceLock::Holder holder{ProcessOwner::current(),
                                QStringLiteral("far-away"),
                                QDateTime(QDate(2026, 12, 13), QTime(7, 42), Qt::UTC),
                                true,
                                {}};
    holder.owner.machine = QStringLiteral("0123456789abcdef");
    holder.owner.boot = QStringLiteral("fedcba9876543210");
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
