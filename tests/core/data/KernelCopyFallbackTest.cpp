#include "data/MessagesDatabaseReading.h"
#include "support/FixtureDatabaseBuilder.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

using namespace murmela;

namespace {

const QString kSam = QStringLiteral("+15551234567");

// How the kernel's copy_file_range answers: it copies for real, at most
// `piece` bytes a call (0: as asked), until `refusedAfter` bytes are copied,
// then refuses with `error` (0: never).
struct RangeScript {
  int error = 0;
  qint64 refusedAfter = 0;
  qint64 piece = 0;
  qint64 copied = 0;
  int refusals = 0;
};
RangeScript script;

// A reflink between file systems.
int refusedClone(int, int) {
  errno = EXDEV;
  return -1;
}

ssize_t scriptedRange(int source, int target, std::size_t length) {
  if (script.error != 0 && script.copied >= script.refusedAfter) {
    ++script.refusals;
    errno = script.error;
    return -1;
  }
  qint64 asked = qint64(length);
  if (script.piece > 0) asked = std::min(asked, script.piece);
  if (script.error != 0) asked = std::min(asked, script.refusedAfter - script.copied);
  const ssize_t count = copyFileRange(source, target, std::size_t(asked));
  if (count > 0) script.copied += count;
  return count;
}

}  // namespace

// Where the kernel will not copy a file (a database on another disk than the
// cache, an older kernel, a file system without copy_file_range), or stops
// part-way, the private copy goes on through a buffer, and every row counts.
class KernelCopyFallbackTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void privateCopyReadsEveryRow_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("refusedAfter");
    QTest::addColumn<qint64>("piece");
    QTest::newRow("another file system: EXDEV at once") << EXDEV << qint64(0) << qint64(0);
    QTest::newRow("an older kernel: ENOSYS") << ENOSYS << qint64(0) << qint64(0);
    QTest::newRow("not on this file system: EOPNOTSUPP") << EOPNOTSUPP << qint64(0) << qint64(0);
    QTest::newRow("EXDEV after a short copy part-way") << EXDEV << qint64(5000) << qint64(4096);
  }
  void privateCopyReadsEveryRow() {
    QFETCH(int, error);
    QFETCH(qint64, refusedAfter);
    QFETCH(qint64, piece);
    QTemporaryDir folder;
    const QString database = test::FixtureDatabaseBuilder::liveWalDatabase(folder.path(), kSam);
    QVERIFY(!database.isEmpty());
    DatabaseReadingOptions options;
    options.folderReadOnly = true;  // read through a private copy
    options.copies.cacheFolder = folder.filePath(QStringLiteral("cache/murmela-app"));
    options.copies.copying = {refusedClone, scriptedRange};
    script = {error, refusedAfter, piece};
    qint64 counted = 0;
    qsizetype messages = 0;
    try {
      MessagesDatabaseReading reading(MessagesDatabaseReader(database, options));
      const QList<ContactSummary> summaries = reading.fetchContactSummaries();
      counted = summaries.isEmpty() ? 0 : summaries.first().messageCount;
      messages = reading.fetchMessages(kSam).size();
    } catch (const std::exception& failure) {
      QFAIL(failure.what());
    }
    QCOMPARE(script.refusals, 2);  // the database file and its "-wal"
    QCOMPARE(counted, 4);
    QCOMPARE(messages, 4);
  }
};

MURMELA_TEST(KernelCopyFallbackTest)

#include "KernelCopyFallbackTest.moc"
