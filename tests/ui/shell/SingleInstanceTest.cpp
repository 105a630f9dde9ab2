#include "common/AppPaths.h"
#include "shell/SingleInstance.h"
#include "shell/StartRefusal.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace murmela;
using Claim = SingleInstance::Claim;

namespace {

int noLocks(int, int) {
  errno = ENOLCK;
  return -1;
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { AppPaths::reset(); }

  void aLiveFirstInstanceHandsOver_data() {
    QTest::addColumn<bool>("locks");
    QTest::newRow("flock") << true;
    QTest::newRow("no locks") << false;
  }
  void aLiveFirstInstanceHandsOver() {
    QFETCH(bool, locks);
    QTemporaryDir dir;
    AppPaths::overrideAppFolder(dir.path());
    SingleInstance first(locks ? kSystemLock : noLocks);
    QCOMPARE(first.claim(), Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    std::atomic<int> later{-1};
    {
      const std::jthread start([&] { later = int(SingleInstance(locks ? kSystemLock : noLocks).claim()); });
      QTRY_VERIFY_WITH_TIMEOUT(later != -1, 10000);
    }
    QCOMPARE(later.load(), int(Claim::handedOver));
    QCOMPARE(activated.count(), 1);
  }

  // Another machine's lock is kept and its start refused in a window that
  // names the machine, since when, and the lock file to remove.
  void anotherMachinesLockIsSaidInAWindow_data() {
    QTest::addColumn<bool>("locks");
    QTest::newRow("flock") << true;
    QTest::newRow("no locks") << false;
  }
  void anotherMachinesLockIsSaidInAWindow() {
    QFETCH(bool, locks);
    QTemporaryDir dir;
    AppPaths::overrideAppFolder(dir.path());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("murmela.lock"));
    InstanceLock::Holder far{ProcessOwner::current(), QStringLiteral("far-away"),
                             QDateTime(QDate(2026, 12, 13), QTime(7, 42), Qt::UTC)};
    far.owner.machine = QStringLiteral("0123456789abcdef");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(InstanceLock::recordOf(far)) > 0);
    file.close();
    SingleInstance start(locks ? kSystemLock : noLocks);
    QCOMPARE(start.claim(), Claim::heldElsewhere);
    QVERIFY(QFile::exists(path));
    const QString text = startRefusalText(Claim::heldElsewhere, start.holder(), start.lockPath());
    QCOMPARE(text, QStringLiteral("Murmela is already open on the machine \u201C""far-away\u201D since Sunday, December "
                                  "13, 2026 at 2:42 AM. Quit it there, then start Murmela here again. If that machine "
                                  "crashed or is switched off, remove the lock file %1 and start Murmela again.")
                       .arg(path));
    const std::unique_ptr<QMessageBox> window = makeStartRefusalDialog(text);
    QCOMPARE(window->text(), text);
    QCOMPARE(window->accessibleName(), QStringLiteral("Murmela cannot start"));
    QCOMPARE(window->buttons().size(), 1);
    window->show();
    window->buttons().front()->click();
    QVERIFY(!window->isVisible());
  }
};

MURMELA_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
