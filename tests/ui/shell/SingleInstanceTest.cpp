#include "common/AppPaths.h"
#include "shell/StartRefusal.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace murmela;
using Claim = SingleInstance::Claim;

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { AppPaths::overrideAppFolder(dir_.path()); }
  void cleanup() { AppPaths::reset(); }

  // A live first instance brings its window forward for a later start, with or without file locks.
  void aLiveFirstInstanceHandsOver_data() {
    QTest::addColumn<LockCall>("lock");
    QTest::newRow("flock") << kSystemLock;
    QTest::newRow("no locks") << LockCall([](int, int) { return errno = ENOLCK, -1; });
  }
  void aLiveFirstInstanceHandsOver() {
    QFETCH(LockCall, lock);
    SingleInstance first(lock);
    QCOMPARE(first.claim(), Claim::first);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);
    std::atomic<int> later{-1};
    const std::jthread start([&] { later = int(SingleInstance(lock).claim()); });
    QTRY_VERIFY_WITH_TIMEOUT(later != -1, 10000);
    QCOMPARE(later, int(Claim::handedOver));
    QCOMPARE(activated.count(), 1);
  }

  // Another machine's lock is kept, and the start refused in a window that
  // names the machine, since when, and the lock file to remove.
  void anotherMachinesLockIsSaidInAWindow() {
    InstanceLock::Holder far{ProcessOwner::current(), QStringLiteral("far-away"),
                             QDateTime(QDate(2026, 12, 13), QTime(7, 42), Qt::UTC)};
    far.owner.machine = QStringLiteral("0123456789abcdef");
    QFile file(dir_.filePath(QStringLiteral("murmela.lock")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(InstanceLock::recordOf(far)) > 0);
    file.close();
    SingleInstance start;
    QCOMPARE(start.claim(), Claim::heldElsewhere);
    const QString text = startRefusalText(Claim::heldElsewhere, start.holder(), start.lockPath());
    QCOMPARE(text, QStringLiteral("Murmela is already open on the machine \u201C""far-away\u201D since Sunday, December "
                                  "13, 2026 at 2:42 AM. Quit it there, then start Murmela here again. If that machine "
                                  "crashed or is switched off, remove the lock file %1 and start Murmela again.")
                       .arg(file.fileName()));
    QVERIFY(file.exists());
    const std::unique_ptr<QMessageBox> window = makeStartRefusalDialog(text);
    QCOMPARE(window->text(), text);
    QCOMPARE(window->accessibleName(), QStringLiteral("Murmela cannot start"));
    QCOMPARE(window->buttons().size(), 1);
    window->show();
    window->buttons().front()->click();
    QVERIFY(!window->isVisible());
  }

 private:
  QTemporaryDir dir_;
};

MURMELA_TEST(SingleInstanceTest)
#include "SingleInstanceTest.moc"
