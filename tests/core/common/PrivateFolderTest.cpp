#include "common/PrivateFolder.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <linux/magic.h>
#include <sys/stat.h>

#include <cerrno>

using namespace murmela;

namespace {

// What the faked calls answer: another owner (of the folder, or of every
// folder as a mount gives them), another file system, a mode change that
// does not hold. Root can make none of these real.
struct Faked {
  uid_t owner = 0;  // 0: the folders' own
  bool everyFolder = false;
  ino_t folder = 0;         // else only this one is another's
  unsigned long magic = 0;  // 0: the folder's own file system
  int changeError = -1;     // -1: the real fchmod; 0: "done" and nothing changes; else fails with it
};
Faked faked;

const QString kNothingKept =
    QStringLiteral(": its file system keeps no permissions, so nothing there can be yours alone.");

int fakeStat(int fd, struct stat* info) {
  const int result = ::fstat(fd, info);
  if (result == 0 && faked.owner != 0 && (faked.everyFolder || info->st_ino == faked.folder))
    info->st_uid = faked.owner;
  return result;
}
int fakeChangeMode(int fd, mode_t mode) {
  if (faked.changeError < 0) return ::fchmod(fd, mode);
  errno = faked.changeError;
  return faked.changeError == 0 ? 0 : -1;
}
int fakeStatFileSystem(int fd, struct statfs* info) {
  const int result = ::fstatfs(fd, info);
  if (result == 0 && faked.magic != 0) info->f_type = static_cast<__fsword_t>(faked.magic);
  return result;
}

}  // namespace

class PrivateFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { faked = {}; }

  // A folder that cannot be the user's alone is refused, and what the
  // refusal advises can work there: on a file system that keeps no
  // permissions no chmod and no folder made again can, so none is advised.
  void foldersThatCannotBeTheUsersAlone_data() {
    QTest::addColumn<bool>("exists");  // else made by the open
    QTest::addColumn<uint>("owner");
    QTest::addColumn<bool>("everyFolder");
    QTest::addColumn<qulonglong>("magic");
    QTest::addColumn<int>("changeError");
    QTest::addColumn<QString>("failure");  // the start of it; empty: opened, and closed to others
    QTest::newRow("open to others, closed by a chmod") << true << 0u << false << 0ull << -1 << QString();
    QTest::newRow("open to others, the mode stays")
        << true << 0u << false << 0ull << 0 << "stays open to other users (mode 0755) when set to 0700" + kNothingKept;
    QTest::newRow("open to others, vfat refuses the change")
        << true << 0u << false << qulonglong(MSDOS_SUPER_MAGIC) << EPERM
        << "stays open to other users (mode 0755) when set to 0700" + kNothingKept;
    QTest::newRow("open to others, no modes to change")
        << true << 0u << false << 0ull << ENOSYS
        << "stays open to other users (mode 0755) when set to 0700" + kNothingKept;
    QTest::newRow("open to others, a read-only disk")
        << true << 0u << false << 0ull << EROFS
        << QStringLiteral("is open to other users (mode 0755) and could not be closed to them: Read-only file system.");
    QTest::newRow("another user's")
        << true << 4242u << false << 0ull << -1
        << QStringLiteral("belongs to another user. Remove it; it is made again as yours alone.");
    QTest::newRow("the mount's user's, as every folder there")
        << true << 4242u << true << 0ull << -1 << "belongs to user 4242, not to you" + kNothingKept;
    QTest::newRow("the mount's user's on exFAT")
        << true << 4242u << false << qulonglong(EXFAT_SUPER_MAGIC) << -1
        << "belongs to user 4242, not to you" + kNothingKept;
    QTest::newRow("made, and given to the mount's user")
        << false << 4242u << true << 0ull << -1 << "belongs to user 4242, not to you" + kNothingKept;
  }
  void foldersThatCannotBeTheUsersAlone() {
    QFETCH(bool, exists);
    QFETCH(uint, owner);
    QFETCH(bool, everyFolder);
    QFETCH(qulonglong, magic);
    QFETCH(int, changeError);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copies"));
    const QByteArray encoded = QFile::encodeName(path);
    if (exists)
      QVERIFY(::mkdir(encoded.constData(), 0700) == 0 && ::chmod(encoded.constData(), owner ? 0700 : 0755) == 0);
    struct stat made {};
    const ino_t inode = exists && ::stat(encoded.constData(), &made) == 0 ? made.st_ino : 0;
    faked = {owner, everyFolder, inode, static_cast<unsigned long>(magic), changeError};
    const PrivateFolder folder = PrivateFolder::open(dir.path(), {QStringLiteral("copies")}, true,
                                                     FolderCalls{fakeStat, fakeChangeMode, fakeStatFileSystem});
    if (failure.isEmpty()) {
      QVERIFY2(folder.isOpen(), qPrintable(folder.failure()));
      QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
      return;
    }
    QVERIFY(!folder.isOpen());
    QVERIFY2(folder.failure().startsWith(QStringLiteral("The folder %1 ").arg(path) + failure),
             qPrintable(folder.failure()));
    QVERIFY2(!folder.failure().contains(QStringLiteral("chmod")), qPrintable(folder.failure()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("copies")});  // nothing else made there, nothing removed
    if (failure.endsWith(kNothingKept))
      QVERIFY2(folder.failure().endsWith(QStringLiteral(" Set XDG_CACHE_HOME to a folder on a disk that keeps "
                                                        "permissions, or copy the database with its -wal file to "
                                                        "a folder you can write and open it there.")),
               qPrintable(folder.failure()));
  }
};

MURMELA_TEST(PrivateFolderTest)
#include "PrivateFolderTest.moc"
