#include "common/PrivateFolder.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <linux/magic.h>

#include <tuple>

using namespace murmela;

namespace {

// What root cannot make real: another owner (of the folder alone, or of every
// folder as a mount gives them), a mode change taken that does not hold, vfat.
uid_t fakedOwner = 0;
ino_t fakedFolder = 0;  // 0: every folder is fakedOwner's
int fakedChange = -1;   // -1: the real fchmod; 0: taken, and nothing changes; else fails with it

int fakeStat(int fd, struct stat* info) {
  const int result = ::fstat(fd, info);
  if (result == 0 && fakedOwner && (!fakedFolder || info->st_ino == fakedFolder)) info->st_uid = fakedOwner;
  return result;
}
int fakeChangeMode(int fd, mode_t mode) {
  if (fakedChange < 0) return ::fchmod(fd, mode);
  errno = fakedChange;
  return fakedChange ? -1 : 0;
}
int onVfat(int fd, struct statfs* info) {
  const int result = ::fstatfs(fd, info);
  info->f_type = MSDOS_SUPER_MAGIC;
  return result;
}

const QString kKept = QStringLiteral(
    ": its file system keeps no permissions, so nothing there can be yours alone. Set XDG_CACHE_HOME to a folder on a "
    "disk that keeps permissions, or copy the database with its -wal file to a folder you can write and open it "
    "there.");

}  // namespace

class PrivateFolderTest : public QObject {
  Q_OBJECT

 private slots:
  // A folder that can be the user's alone is made so; one that cannot is
  // refused with advice that can work there: never a chmod, and making it
  // again only where a folder made there is the user's.
  void foldersThatCannotBeTheUsersAlone_data() {
    QTest::addColumn<uint>("owner");
    QTest::addColumn<bool>("everyFolder");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("vfat");
    QTest::addColumn<QString>("failure");  // after the folder's name; empty: opened, closed to others
    const QString stays = QStringLiteral("stays open to other users (mode 0755) when set to 0700") + kKept;
    QTest::newRow("open to others, closed") << 0u << false << -1 << false << QString();
    QTest::newRow("open to others, the mode stays") << 0u << false << 0 << false << stays;
    QTest::newRow("open to others, vfat refuses") << 0u << false << EPERM << true << stays;
    QTest::newRow("open to others, a FUSE mount refuses") << 0u << false << EPERM << false << stays;
    QTest::newRow("open to others, read-only") << 0u << false << EROFS << false
                                               << "is open to other users (mode 0755) and could not be closed to "
                                                  "them: Read-only file system.";
    QTest::newRow("another user's") << 4242u << false << -1 << false
                                    << "belongs to another user. Remove it; it is made again as yours alone.";
    QTest::newRow("the mount's user's") << 4242u << true << -1 << false << "belongs to user 4242, not to you" + kKept;
    QTest::newRow("the mount's user's on vfat")
        << 4242u << false << -1 << true << "belongs to user 4242, not to you" + kKept;
  }
  void foldersThatCannotBeTheUsersAlone() {
    QFETCH(uint, owner);
    QFETCH(bool, everyFolder);
    QFETCH(int, change);
    QFETCH(bool, vfat);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copies"));
    const QByteArray encoded = QFile::encodeName(path);
    struct stat made {};
    QVERIFY(::mkdir(encoded, 0755) == 0 && ::chmod(encoded, 0755) == 0 && ::stat(encoded, &made) == 0);
    std::tie(fakedOwner, fakedFolder, fakedChange) = std::tuple(owner, everyFolder ? 0 : made.st_ino, change);
    const PrivateFolder folder = PrivateFolder::open(dir.path(), {QStringLiteral("copies")}, false,
                                                     {fakeStat, fakeChangeMode, vfat ? onVfat : ::fstatfs});
    QCOMPARE(folder.isOpen(), failure.isEmpty());
    QCOMPARE(folder.failure(), failure.isEmpty() ? failure : "The folder " + path + ' ' + failure);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("copies")});  // nothing else made there, nothing removed
    if (folder.isOpen()) QCOMPARE(int(QFileInfo(path).permissions() & 0x0077), 0);
  }
};

MURMELA_TEST(PrivateFolderTest)
#include "PrivateFolderTest.moc"
