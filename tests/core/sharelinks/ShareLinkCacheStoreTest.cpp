#include "ShareTestSupport.h"
#include "common/Iso8601.h"
#include "sharelinks/ShareLinkCacheStore.h"
#include "support/TestEnvironment.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace murmela;
using namespace murmela::test;

namespace {

QStringList ids(const QList<ShareCacheEntry>& entries) {
  QStringList out;
  for (const ShareCacheEntry& entry : entries) out.append(entry.shareID);
  return out;
}

QByteArray fileOf(const QList<ShareCacheEntry>& entries) {
  QJsonArray shares;
  for (const ShareCacheEntry& entry : entries) shares.append(toJson(entry));
  return QJsonDocument(QJsonObject{{"shares", shares}}).toJson(QJsonDocument::Compact);
}

// The name a file set aside at kNow gets: the local time of day.
QString aside() { return "shares.json.corrupt-" + kNow.toQDateTime().toLocalTime().toString("yyyyMMdd-HHmmss"); }

QStringList corruptFiles() {
  return QDir(*AppPaths::appFolder()).entryList({"shares.json.corrupt-*"}, QDir::Files | QDir::Dirs, QDir::Name);
}

}  // namespace

class ShareLinkCacheStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    prepareNetworkTests();
    environment_ = std::make_unique<TestEnvironment>();
  }
  void cleanupTestCase() { environment_.reset(); }
  void init() {
    AppPaths::overrideAppFolder(environment_->appFolder());
    FileSystem::removeQuietly(environment_->appFolder());
    log_ = std::make_unique<LogCapture>();
  }

  void withoutAFileNothingIsListedAndTheFirstUpsertCreatesIt() {
    QVERIFY(store_.activeShares().isEmpty());
    QVERIFY(!store_.cachedShare("+15550001111", "hash-1"));
    store_.markRevoked("s1");
    QVERIFY(!QFileInfo::exists(environment_->appFolder()));

    store_.upsert(shareEntry("s1"));
    QCOMPARE(ids(store_.activeShares()), QStringList{"s1"});
    QCOMPARE(store_.activeShares().first(), shareEntry("s1"));
  }

  void oneEntryThatDoesNotDecodeGoesAlone_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");  // undefined: the key is left out
    for (const char* key : {"share_id", "content_hash", "contact_handle", "contact_display", "share_url", "created_at",
                            "expires_at", "revoked"})
      QTest::addRow("without %s", key) << QString(key) << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("revoked as text") << "revoked" << QJsonValue("false");
    QTest::newRow("date without time") << "expires_at" << QJsonValue("2024-06-02");
    QTest::newRow("date without zone") << "created_at" << QJsonValue("2024-06-01T11:00:00");
    QTest::newRow("relative URL") << "share_url" << QJsonValue("/s/abc");
    QTest::newRow("malformed URL") << "share_url" << QJsonValue("https://exa mple.test/s");
    QTest::newRow("file URL") << "share_url" << QJsonValue("file://host/etc/passwd");
    QTest::newRow("network share URL") << "share_url" << QJsonValue("smb://host/share");
    QTest::newRow("script URL") << "share_url" << QJsonValue("javascript://h/%0aalert(1)");
    QTest::newRow("URL with a password") << "share_url" << QJsonValue("https://user:pw@murmela.test/s");
  }
  void oneEntryThatDoesNotDecodeGoesAlone() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject broken = toJson(shareEntry("s2"));
    if (value.isUndefined())
      broken.remove(key);
    else
      broken.insert(key, value);
    writeFile(cacheFile(),
              QJsonDocument(QJsonObject{{"shares", QJsonArray{toJson(shareEntry("s1")), broken}}}).toJson());
    QCOMPARE(ids(store_.activeShares()), QStringList{"s1"});
    QVERIFY(store_.cachedShare("+15550001111", "hash-1"));
  }

  // Beside an entry with a password in its address, three live links stay listed and revocable.
  void theLiveLinksBesideABadEntryStayRevocable() {
    QJsonObject bad = toJson(shareEntry("bad", "+15554444444"));
    bad.insert("share_url", "https://user:secret@murmela.test/s/bad");
    QList<ShareCacheEntry> good{shareEntry("a", "+1555111"), shareEntry("b", "+1555222"), shareEntry("c", "+1555333")};
    writeFile(cacheFile(), fileOf(good).replace("[{", "[" + QJsonDocument(bad).toJson(QJsonDocument::Compact) + ",{"));
    QCOMPARE(ids(store_.activeShares()), QStringList({"a", "b", "c"}));
    for (const QString id : {"b", "a", "c"}) {
      store_.markRevoked(id);
      good.removeIf([&](const ShareCacheEntry& entry) { return entry.shareID == id; });
      QCOMPARE(store_.activeShares(), good);
    }
    QVERIFY(corruptFiles().isEmpty());
    QCOMPARE(log_->lines(),
             QStringList{"Share cache entry could not be read and is left out: shares.json.shares[0].share_url"});
  }

  // An entry this build cannot read stays as it was through every change, and
  // is listed again once it reads.
  void anUnreadableEntryOutlivesWritesUntilItReads() {
    QJsonObject unreadable = toJson(shareEntry("kept", "+15552222222"));
    unreadable.remove("revoked");
    writeFile(cacheFile(), fileOf({shareEntry("s1")}).replace("[{", "[" + QJsonDocument(unreadable).toJson() + ",{"));
    store_.upsert(shareEntry("s2", "+15553333333"));
    store_.markRevoked("s1");
    QCOMPARE(ids(store_.activeShares()), QStringList{"s2"});
    QJsonArray shares = QJsonDocument::fromJson(readFile(cacheFile())).object().value("shares").toArray();
    QCOMPARE(shares.size(), 3);
    QCOMPARE(shares.last(), QJsonValue(unreadable));
    unreadable.insert("revoked", false);
    shares.replace(2, unreadable);
    writeFile(cacheFile(), QJsonDocument(QJsonObject{{"shares", shares}}).toJson());
    QCOMPARE(ids(store_.activeShares()), QStringList({"s2", "kept"}));
  }

  void activeSharesAreUnrevokedUnexpiredAndNewestFirst() {
    ShareCacheEntry old = shareEntry("old");
    old.createdAt = kNow.addingSeconds(-7200);
    ShareCacheEntry tieA = shareEntry("tie-a");
    ShareCacheEntry tieB = shareEntry("tie-b");
    ShareCacheEntry newest = shareEntry("newest");
    newest.createdAt = kNow.addingSeconds(-60);
    ShareCacheEntry expiresNow = shareEntry("expires-now");
    expiresNow.expiresAt = kNow;
    ShareCacheEntry expiresSoon = shareEntry("expires-soon");
    expiresSoon.createdAt = kNow.addingSeconds(-7300);
    expiresSoon.expiresAt = kNow.addingSeconds(1);
    ShareCacheEntry revoked = shareEntry("revoked");
    revoked.revoked = true;
    const QByteArray bytes = fileOf({old, tieA, expiresNow, newest, tieB, revoked, expiresSoon});
    writeFile(cacheFile(), bytes);

    QCOMPARE(ids(store_.activeShares()), QStringList({"newest", "tie-a", "tie-b", "old", "expires-soon"}));
    QCOMPARE(readFile(cacheFile()), bytes);  // listing changes nothing
  }

  void cachedShareWantsHandleHashAndALiveLink_data() {
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("hash");
    QTest::addColumn<double>("expiresIn");
    QTest::addColumn<bool>("revoked");
    QTest::addColumn<bool>("found");
    QTest::newRow("match") << "+15550001111"
                           << "hash-1" << 1.0 << false << true;
    QTest::newRow("other handle") << "+15559999999"
                                  << "hash-1" << 86400.0 << false << false;
    QTest::newRow("other hash") << "+15550001111"
                                << "hash-2" << 86400.0 << false << false;
    QTest::newRow("expires now") << "+15550001111"
                                 << "hash-1" << 0.0 << false << false;
    QTest::newRow("revoked") << "+15550001111"
                             << "hash-1" << 86400.0 << true << false;
  }
  void cachedShareWantsHandleHashAndALiveLink() {
    QFETCH(QString, handle);
    QFETCH(QString, hash);
    QFETCH(double, expiresIn);
    QFETCH(bool, revoked);
    QFETCH(bool, found);
    ShareCacheEntry entry = shareEntry("s1");
    entry.expiresAt = kNow.addingSeconds(expiresIn);
    entry.revoked = revoked;
    writeFile(cacheFile(), fileOf({entry}));
    const std::optional<ShareCacheEntry> cached = store_.cachedShare(handle, hash);
    QCOMPARE(cached.has_value(), found);
    if (found) QCOMPARE(*cached, entry);
  }

  void upsertKeepsTheRecordOfEveryLiveLink_data() {
    QTest::addColumn<QString>("oldID");
    QTest::addColumn<QString>("oldHash");
    QTest::addColumn<bool>("oldRevoked");
    QTest::addColumn<double>("oldExpiresIn");
    QTest::addColumn<bool>("oldKept");
    QTest::newRow("same identifier, live") << "s-new"
                                           << "hash-9" << false << 86400.0 << false;
    QTest::newRow("same content, revoked") << "s-old"
                                           << "hash-1" << true << 86400.0 << false;
    QTest::newRow("same content, expired") << "s-old"
                                           << "hash-1" << false << 0.0 << false;
    QTest::newRow("same content, still live") << "s-old"
                                              << "hash-1" << false << 1.0 << true;
    QTest::newRow("other content") << "s-old"
                                   << "hash-2" << true << 0.0 << true;
  }
  void upsertKeepsTheRecordOfEveryLiveLink() {
    QFETCH(QString, oldID);
    QFETCH(QString, oldHash);
    QFETCH(bool, oldRevoked);
    QFETCH(double, oldExpiresIn);
    QFETCH(bool, oldKept);
    ShareCacheEntry old = shareEntry(oldID, "+15550001111", oldHash);
    old.createdAt = kNow.addingSeconds(-7200);
    old.revoked = oldRevoked;
    old.expiresAt = kNow.addingSeconds(oldExpiresIn);
    store_.upsert(old);
    store_.upsert(shareEntry("s-new"));

    const QJsonArray shares = QJsonDocument::fromJson(readFile(cacheFile())).object().value("shares").toArray();
    QStringList inFile;
    for (const QJsonValue& share : shares) inFile.append(share["share_id"].toString());
    QCOMPARE(inFile, oldKept ? QStringList({"s-new", oldID}) : QStringList{"s-new"});
  }

  void markRevokedKeepsTheEntryAndWritesOnlyWhenItFindsOne() {
    store_.upsert(shareEntry("s1"));
    store_.upsert(shareEntry("s2", "+15552222222"));
    store_.markRevoked("s1");
    QCOMPARE(ids(store_.activeShares()), QStringList{"s2"});
    const QJsonArray shares = QJsonDocument::fromJson(readFile(cacheFile())).object().value("shares").toArray();
    QCOMPARE(shares.size(), 2);
    for (const QJsonValue& share : shares) QCOMPARE(share["revoked"].toBool(), share["share_id"].toString() == "s1");

    const QByteArray compact = fileOf({shareEntry("s3")});  // not the store's own layout
    writeFile(cacheFile(), compact);
    store_.markRevoked("s-unknown");
    QCOMPARE(readFile(cacheFile()), compact);
  }

  void theFileIsPrettySortedNewestFirstInWholeSeconds() {
    ShareCacheEntry older = shareEntry("abc", "+15550001111", "h1");
    older.contactDisplay = "Zoë";
    older.createdAt = Date::fromUnix(1717236000.75);  // 10:00:00.75Z
    older.expiresAt = Date::fromUnix(1719828000);
    ShareCacheEntry newer = shareEntry("def", "report:h2", "h2");
    newer.createdAt = Date::fromUnix(1717239600);
    newer.expiresAt = Date::fromUnix(1719831600.5);
    newer.revoked = true;
    store_.upsert(older);
    store_.upsert(newer);
    const QByteArray expected = R"({
    "shares": [
        {
            "contact_display": "Sam",
            "contact_handle": "report:h2",
            "content_hash": "h2",
            "created_at": "2024-06-01T11:00:00Z",
            "expires_at": "2024-07-01T11:00:00Z",
            "revoked": true,
            "share_id": "def",
            "share_url": "https:\/\/murmela.test\/s\/def"
        },
        {
            "contact_display": "Zoë",
            "contact_handle": "+15550001111",
            "content_hash": "h1",
            "created_at": "2024-06-01T10:00:00Z",
            "expires_at": "2024-07-01T10:00:00Z",
            "revoked": false,
            "share_id": "abc",
            "share_url": "https:\/\/murmela.test\/s\/abc"
        }
    ]
})";
    QCOMPARE(readFile(cacheFile()), expected);
  }

  void anUnreadableFileIsMovedAsideBeforeItIsReplaced_data() {
    QTest::addColumn<QByteArray>("content");  // empty: a folder stands at the path
    QTest::newRow("not JSON") << QByteArray("{\"shares\": [");
    QTest::newRow("shares not a list") << QByteArray(R"({"shares":{"share_id":"s0"}})");
    QTest::newRow("a folder") << QByteArray();
  }
  void anUnreadableFileIsMovedAsideBeforeItIsReplaced() {
    QFETCH(QByteArray, content);
    if (content.isEmpty())
      QVERIFY(!FileSystem::createFolders(cacheFile()));
    else
      writeFile(cacheFile(), content);

    store_.markRevoked("s0");  // finds nothing: neither writes nor moves
    QVERIFY(corruptFiles().isEmpty());
    store_.upsert(shareEntry("s1"));
    store_.upsert(shareEntry("s2"));  // the new file reads, so nothing more is moved

    QCOMPARE(corruptFiles(), QStringList{aside()});
    QCOMPARE(readFile(*AppPaths::inAppFolder(aside())), content);
    QCOMPARE(ids(store_.activeShares()), QStringList({"s1", "s2"}));
    QCOMPARE(log_->lines(),
             QStringList{"Share cache could not be read; kept it as " + aside() + " and started a new one"});
  }

  void aSecondSetAsideInTheSameSecondTakesTheNextName() {
    writeFile(cacheFile(), "garbage 1");
    store_.upsert(shareEntry("s1"));
    writeFile(cacheFile(), "garbage 2");
    store_.upsert(shareEntry("s2"));
    QCOMPARE(corruptFiles(), QStringList({aside(), aside() + "-2"}));
    QCOMPARE(readFile(*AppPaths::inAppFolder(aside() + "-2")), QByteArray("garbage 2"));
  }

  void aWriteFailureIsLoggedAndSwallowed_data() {
    QTest::addColumn<bool>("hasFolder");
    QTest::newRow("the folder's place holds a file") << true;
    QTest::newRow("no application folder") << false;
  }
  void aWriteFailureIsLoggedAndSwallowed() {
    QFETCH(bool, hasFolder);
    const QString blocked = environment_->path("blocked");
    writeFile(blocked, "a file");
    AppPaths::overrideAppFolder(hasFolder ? std::optional<QString>(blocked) : std::nullopt);
    store_.upsert(shareEntry("s1"));
    QVERIFY(store_.activeShares().isEmpty());
    const QStringList lines = log_->lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("Share cache write failed: "), qPrintable(lines.first()));
    QVERIFY(lines.first().size() > QString("Share cache write failed: ").size());
    QCOMPARE(readFile(blocked), QByteArray("a file"));
  }

  void concurrentUpsertsLoseNoEntry() {
    constexpr int kThreads = 6;
    constexpr int kEach = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t, this] {
        ShareLinkCacheStore own([] { return kNow; });  // a second store on the same file
        for (int i = 0; i < kEach; ++i) {
          const ShareCacheEntry entry = shareEntry(QString("s%1-%2").arg(t).arg(i), QString("h%1").arg(t));
          (i % 2 ? own : store_).upsert(entry);
        }
      });
    for (std::thread& thread : threads) thread.join();
    QCOMPARE(store_.activeShares().size(), kThreads * kEach);
  }

  void twoProcessesAddingAtOnceKeepEveryRecord() {
    const QString writer =
        qEnvironmentVariable("MURMELA_TEST_BINARY_DIR") + "/tests/core/sharelinks/share-cache-writer";
    QProcess writers[2];
    for (int w = 0; w < 2; ++w) writers[w].start(writer, {environment_->appFolder(), QString("p%1").arg(w), "200"});
    for (QProcess& process : writers) {
      QVERIFY(process.waitForFinished(60000));
      QCOMPARE(process.exitCode(), 0);
    }
    QCOMPARE(store_.activeShares().size(), 400);
  }

 private:
  std::unique_ptr<TestEnvironment> environment_;
  std::unique_ptr<LogCapture> log_;
  ShareLinkCacheStore store_{[] { return kNow; }};
};

MURMELA_TEST(ShareLinkCacheStoreTest)
#include "ShareLinkCacheStoreTest.moc"
