/*
 * Tests MessagesDatabaseReader against SQLite databases built with the fixture builder: which
 * one-to-one conversation rows become messages and in what order, text recovered from
 * attributedBody, attachment counts, the ranked list of partners, failures reported as
 * WrappedDataError without touching the file, a corrupted page, and reading through a private copy
 * in a cache folder when the database's folder is treated as read-only. The private-copy tests
 * swap the kernel copy calls and the lock call through DatabaseReadingOptions to make those paths
 * fail. The last test checks how -messagesDB among the launch arguments picks the database path.
 */
#include "common/PrivateFolder.h"
#include "data/MessagesDatabaseReader.h"
#include "data/MessagesDatabaseReading.h"
#include "data/PrivateDatabaseCopy.h"
#include "data/WrappedDataError.h"
#include "support/FixtureDatabaseBuilder.h"
#include "support/FolderCreations.h"
#include "support/FullFileSystem.h"
#include "support/TestRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>

using namespace murmela;
using Builder = murmela::test::FixtureDatabaseBuilder;

// Registers the optional types so QTest data columns can hold them.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Stored dates are in nanoseconds: a date of kSecond reads back as Date(1), and 5 * kSecond as
// Date(5).
constexpr qint64 kSecond = 1'000'000'000;
const QString kSam = QStringLiteral("+15551234567");

// SHA-256 of the whole file, or an empty array when it cannot be opened, so a missing file
// compares equal before and after.
QByteArray fileHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Expects `call` to throw a WrappedDataError of `kind` whose text contains `fragment`.
template <typename Call>
void expectDataError(Call&& call, WrappedDataError::Kind kind, const QString& fragment) {
  // Exceptions of any other type pass out of the test; a call that returns normally reaches QFAIL.
  try {
    call();
  } catch (const WrappedDataError& error) {
    QCOMPARE(error.kind(), kind);
    QVERIFY2(error.text().contains(fragment), qPrintable(error.description()));
    return;
  }
  QFAIL("no WrappedDataError was thrown");
}

// chat.db and its "-wal" in `folder`, as a live database in WAL mode left
// them without its "-shm": one message in the file, three only in the WAL.
QString walDatabase(const QString& folder) { return Builder::liveWalDatabase(folder, kSam); }

// The kernel's copy calls where they refuse (another file system, an older
// kernel): a reflink never; copy_file_range copies for real until
// `refusedAfter` bytes, then fails with `refusedWith`.
struct KernelRefusal {
  int refusedWith = 0;
  qint64 refusedAfter = 0;
  qint64 copied = 0;
  int refusals = 0;
} refusal;
int refusedClone(int, int) { return errno = EXDEV, -1; }
// Copies for real, shortened so the running total never passes refusedAfter; once the total
// reaches it, each call counts a refusal and fails with refusedWith. With refusedAfter 0 the first
// call refuses; with 5000 and a larger request, one call copies at most 5000 bytes and the next
// refuses. A negative count adds nothing to copied.
ssize_t refusingRange(int source, int target, std::size_t length) {
  if (refusal.copied >= refusal.refusedAfter) return ++refusal.refusals, errno = refusal.refusedWith, -1;
  const ssize_t count = copyFileRange(source, target, std::min<std::size_t>(length, refusal.refusedAfter - refusal.copied));
  refusal.copied += std::max<ssize_t>(count, 0);
  return count;
}

}  // namespace

class MessagesDatabaseReaderTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  int counter_ = 0;
  // Read as from a folder that cannot be written, with copies in a cache
  // folder of the test's own.
  DatabaseReadingOptions options_{true, {dir_.filePath(QStringLiteral("cache/murmela-app")), kSystemLock}};

  // Pre-increments, so the first file is chat-1.db and no test reuses another's database.
  QString freshPath() { return dir_.filePath(QStringLiteral("chat-%1.db").arg(++counter_)); }

 private Q_SLOTS:
  // dir_ is made with the test object; every database path of every test lies inside it.
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Messages come in date order, not row id order: "first" has id 2 yet comes first, "third" has
  // id 1 and comes last. is_from_me 1 counts as sent, 0 and 2 as received; text is trimmed, and
  // the handle must match exactly, so the same number written with spaces finds nothing.
  void readsOneConversationOldestFirst() {
    const QString path = freshPath();
    {
      Builder db(path);
      const qint64 sam = db.addHandle(kSam);
      const qint64 other = db.addHandle(QStringLiteral("ana@example.com"));
      const qint64 chat = db.addOneToOneChat(sam);
      db.addOneToOneChat(other);
      db.addMessage(chat, {.text = "  third \n", .date = 5 * kSecond, .isFromMe = 2, .handleId = sam});
      db.addMessage(chat, {.text = "first", .date = 0, .isFromMe = 1, .handleId = 0});
      db.addMessage(chat, {.text = "second", .date = kSecond, .isFromMe = 0, .handleId = sam});
      db.close();
    }
    const MessageList messages = MessagesDatabaseReader(path).fetchMessages(kSam);
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages[0].text, QStringLiteral("first"));
    QCOMPARE(messages[0].id, 2);
    QCOMPARE(messages[0].date, Date(0));  // 2001-01-01 00:00:00 UTC
    QVERIFY(messages[0].isFromMe);
    QCOMPARE(messages[1].text, QStringLiteral("second"));
    QCOMPARE(messages[1].date, Date(1));
    QVERIFY(!messages[1].isFromMe);
    QCOMPARE(messages[2].text, QStringLiteral("third"));
    QCOMPARE(messages[2].id, 1);
    QVERIFY(!messages[2].isFromMe);  // is_from_me = 2 counts as received
    for (const Message& message : messages) {
      QCOMPARE(message.handle, kSam);  // also on the user's own messages
      QVERIFY(!message.hasPhoto);
    }
    QVERIFY(MessagesDatabaseReader(path).fetchMessages(QStringLiteral("+1 555 123 4567")).isEmpty());
  }

  // Which stored rows become messages, and with what text.
  void filtersAndRecoversText_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QByteArray>>("body");
    QTest::addColumn<std::optional<QString>>("expected");  // absent: the row is skipped
    using Text = std::optional<QString>;
    using Body = std::optional<QByteArray>;
    const Text none;
    const Body noBody;
    auto encoded = [](const QString& text) { return Body(Builder::encodeAttributedBody(text)); };

    QTest::newRow("plain text") << Text("hello") << noBody << Text("hello");
    QTest::newRow("plain text trimmed") << Text("\t hello \u2003\n") << noBody << Text("hello");
    QTest::newRow("plain text wins over body") << Text(" mine ") << encoded("body") << Text("mine");
    // Each reaction verb followed by a space and a quoted text is dropped; the rows after the loop
    // show the filter needs exactly that form.
    for (const char* verb : {"Loved", "Liked", "Disliked", "Laughed at", "Emphasized", "Questioned"}) {
      QTest::newRow(qPrintable(QStringLiteral("reaction %1").arg(verb)))
          << Text(QStringLiteral("%1 \"see you\"").arg(verb)) << noBody << none;
    }
    QTest::newRow("reaction in lower case (LIKE ignores ASCII case)") << Text("loved \"x\"") << noBody << none;
    QTest::newRow("Loved it is kept") << Text("Loved it") << noBody << Text("Loved it");
    QTest::newRow("Loved alone is kept") << Text("Loved") << noBody << Text("Loved");
    QTest::newRow("Loved without space is kept") << Text("Loved\"x\"") << noBody << Text("Loved\"x\"");
    QTest::newRow("Laughed without at is kept") << Text("Laughed \"x\"") << noBody << Text("Laughed \"x\"");
    // When the text is null, empty or white space only, the text comes from the decoded
    // attributedBody, trimmed; a body that decodes to nothing, to white space or not at all leaves
    // no message.
    QTest::newRow("null text, body") << none << encoded("from body") << Text("from body");
    QTest::newRow("empty text, body") << Text("") << encoded("from body") << Text("from body");
    QTest::newRow("spaces only, body trimmed") << Text("   ") << encoded("  decoded \n") << Text("decoded");
    QTest::newRow("newlines only, no body") << Text("\n\n") << noBody << none;
    QTest::newRow("newlines only, body") << Text("\n") << encoded("rescued") << Text("rescued");
    QTest::newRow("newlines only, white body") << Text("\r\n") << encoded(" \n ") << none;
    QTest::newRow("newlines only, undecodable body") << Text("\n") << Body(QByteArray(64, 'z')) << none;
    QTest::newRow("null text, zero-length body") << none << Body(QByteArray("")) << none;
    QTest::newRow("null text, null body") << none << noBody << none;
    QTest::newRow("null text, body with zero length") << none << encoded(QString()) << none;
    QTest::newRow("reaction text, body is ignored") << Text("Liked \"a\"") << encoded("body") << none;
    // The 7-character string holds a NUL at index 3; only the characters before it are read.
    QTest::newRow("text read up to its first NUL") << Text(QString::fromUtf8("abc\0def", 7)) << noBody << Text("abc");
    QTest::newRow("emoji text") << Text("\U0001F602\U0001F602") << noBody << Text("\U0001F602\U0001F602");
    // U+FEFF is no white space: both roads keep it at the start of the text
    // (QStringLiteral: a QString made from UTF-8 bytes would drop it here too).
    const QString feff = QStringLiteral("\uFEFFhi");
    QTest::newRow("text starting with U+FEFF") << Text(feff) << noBody << Text(feff);
    QTest::newRow("body starting with U+FEFF") << none << encoded(feff) << Text(feff);
  }
  // Each database holds "before", the row under test and "after" with rising dates, so the row's
  // result shows as present or absent between the two.
  void filtersAndRecoversText() {
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QByteArray>, body);
    QFETCH(std::optional<QString>, expected);
    const QString path = freshPath();
    {
      Builder db(path);
      const qint64 sam = db.addHandle(kSam);
      const qint64 chat = db.addOneToOneChat(sam);
      db.addMessage(chat, {.text = "before", .date = 1, .handleId = sam});
      db.addMessage(chat, {.text = text, .attributedBody = body, .date = 2, .handleId = sam});
      db.addMessage(chat, {.text = "after", .date = 3, .handleId = sam});
      db.close();
    }
    QStringList texts;
    for (const Message& message : MessagesDatabaseReader(path).fetchMessages(kSam)) texts << message.text;
    QStringList wanted{"before"};
    if (expected) wanted << *expected;
    wanted << "after";
    QCOMPARE(texts, wanted);
  }

  // Group chats (any style but 45) add nothing to any of the three answers.
  void groupChatsAreIgnored() {
    // Of the seven messages, only the one in the style-45 chat counts: one message, one attachment
    // and one partner with a count of 1; ana, who writes only in the group, is no partner and has
    // no messages.
    const QString path = freshPath();
    {
      Builder db(path);
      const qint64 sam = db.addHandle(kSam);
      const qint64 ana = db.addHandle(QStringLiteral("ana@example.com"));
      const qint64 lee = db.addHandle(QStringLiteral("+15550009999"));
      const qint64 direct = db.addOneToOneChat(sam);
      const qint64 group = db.addGroupChat({sam, ana});
      const qint64 otherStyle = db.addChat(44, {lee}, QStringLiteral("odd"));
      const qint64 mine = db.addMessage(direct, {.text = "direct", .date = 10, .handleId = sam});
      db.addAttachment(mine);
      for (int i = 0; i < 3; ++i) {
        const qint64 id = db.addMessage(group, {.text = "group", .date = 20 + i, .handleId = sam});
        db.addAttachment(id);
      }
      db.addMessage(group, {.text = "from ana", .date = 30, .handleId = ana});
      db.addMessage(otherStyle, {.text = "odd style", .date = 40, .handleId = lee});
      db.close();
    }
    const MessagesDatabaseReader reader(path);
    const MessageList messages = reader.fetchMessages(kSam);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("direct"));
    QCOMPARE(reader.countAttachments(kSam), 1);
    QVERIFY(reader.fetchMessages(QStringLiteral("ana@example.com")).isEmpty());
    const QList<ContactSummary> summaries = reader.fetchContactSummaries();
    QCOMPARE(summaries.size(), 1);
    QCOMPARE(summaries[0].handle, kSam);
    QCOMPARE(summaries[0].messageCount, 1);
  }

  // Attachments are counted once each over a handle's one-to-one messages: photo has two and
  // forwarded reuses shared, so sam counts 2, not 3; ana's own chat gives 1, an unknown handle 0.
  void countsDistinctAttachmentsOfOneConversation() {
    const QString path = freshPath();
    {
      Builder db(path);
      const qint64 sam = db.addHandle(kSam);
      const qint64 ana = db.addHandle(QStringLiteral("ana@example.com"));
      const qint64 chat = db.addOneToOneChat(sam);
      const qint64 anaChat = db.addOneToOneChat(ana);
      const qint64 photo = db.addMessage(chat, {.text = "look", .date = 1, .handleId = sam});
      const qint64 forwarded = db.addMessage(chat, {.date = 2, .handleId = sam});  // attachment only, no text
      const qint64 shared = db.addAttachment(photo);
      db.addAttachment(photo, QStringLiteral("IMG_0002.JPG"), QStringLiteral("image/jpeg"));
      db.joinAttachment(forwarded, shared);  // one attachment on two messages counts once
      db.addAttachment(db.addMessage(anaChat, {.text = "other", .date = 3, .handleId = ana}));
      db.close();
    }
    const MessagesDatabaseReader reader(path);
    QCOMPARE(reader.countAttachments(kSam), 2);
    QCOMPARE(reader.countAttachments(QStringLiteral("ana@example.com")), 1);
    QCOMPARE(reader.countAttachments(QStringLiteral("nobody@example.com")), 0);
  }

  // sam counts 4, the three texts plus the undecodable body, while the reaction at 200 seconds is
  // left out, so the last date is Date(100). ana's decodable body makes her count 2, and the
  // larger count comes first. A reply of white space only does not count, so quiet is no partner.
  void listsPartnersMostMessagesFirst() {
    const QString path = freshPath();
    {
      Builder db(path);
      const qint64 sam = db.addHandle(kSam);
      const qint64 ana = db.addHandle(QStringLiteral("ana@example.com"));
      const qint64 quiet = db.addHandle(QStringLiteral("+15550000000"));
      const qint64 samChat = db.addOneToOneChat(sam);
      const qint64 anaChat = db.addOneToOneChat(ana);
      const qint64 quietChat = db.addOneToOneChat(quiet);
      db.addMessage(anaChat, {.text = "a1", .date = 7 * kSecond, .handleId = ana});
      for (int i = 0; i < 3; ++i) db.addMessage(samChat, {.text = "s", .date = (i + 2) * kSecond, .isFromMe = i % 2});
      // Counted by the statement, skipped by the reader: its body recovers nothing.
      db.addMessage(samChat, {.attributedBody = QByteArray(40, 'z'), .date = 100 * kSecond, .handleId = sam});
      db.addReaction(samChat, Builder::Reaction::loved, QStringLiteral("s"), 200 * kSecond, false, sam);
      db.addMessage(anaChat, {.attributedBody = Builder::encodeAttributedBody("a2"), .date = 9 * kSecond});
      // Only a reaction and a blank message: not a partner.
      db.addReaction(quietChat, Builder::Reaction::liked, QStringLiteral("x"), kSecond, true, quiet);
      db.addMessage(quietChat, {.text = "   ", .date = kSecond, .handleId = quiet});
      // Handles no text can ask for: bytes that are not UTF-8, a NUL inside.
      for (const char* stored : {"X'2b3135ff'", "X'2b313500353535'"}) {
        const qint64 odd = db.addHandle(QString::fromLatin1(stored));
        // The handle was added with the literal's own characters as its id; this UPDATE swaps in
        // the raw bytes the literal denotes.
        db.execute(QStringLiteral("UPDATE handle SET id = CAST(%1 AS TEXT) WHERE ROWID = %2").arg(stored).arg(odd));
        db.addMessage(db.addOneToOneChat(odd), {.text = "hi", .date = kSecond, .handleId = odd});
      }
      db.close();
    }
    const MessagesDatabaseReader reader(path);
    const QList<ContactSummary> summaries = reader.fetchContactSummaries();
    QCOMPARE(summaries.size(), 2);
    QCOMPARE(summaries[0], (ContactSummary{kSam, std::nullopt, 4, Date(2), Date(100)}));
    QCOMPARE(summaries[1], (ContactSummary{QStringLiteral("ana@example.com"), std::nullopt, 2, Date(7), Date(9)}));
    QCOMPARE(reader.fetchMessages(kSam).size(), 3);  // fewer than the partner's count
  }

  // Each operation runs against each damage: a missing file fails to open, and a file of 8192 'g'
  // bytes opens but fails at its first query. The other damages remove a table or the
  // attributedBody column from an otherwise valid database, and the error text must name what is
  // missing.
  void failures_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fragment");
    const int open = int(WrappedDataError::Kind::databaseOpenFailed);
    const int query = int(WrappedDataError::Kind::databaseQueryFailed);
    for (const char* operation : {"messages", "attachments", "summaries"}) {
      QTest::addRow("missing file, %s", operation) << "missing" << operation << open << "unable to open database file";
      QTest::addRow("not a database, %s", operation) << "garbage" << operation << query << "file is not a database";
    }
    QTest::newRow("no attachment tables") << "noAttachments"
                                          << "attachments" << query << "no such table";
    QTest::newRow("no attributedBody column, messages") << "noBodyColumn"
                                                        << "messages" << query << "attributedBody";
    QTest::newRow("no attributedBody column, summaries") << "noBodyColumn"
                                                         << "summaries" << query << "attributedBody";
    QTest::newRow("no chat table") << "noChat"
                                   << "summaries" << query << "no such table: chat";
  }
  void failures() {
    QFETCH(QString, damage);
    QFETCH(QString, operation);
    QFETCH(int, kind);
    QFETCH(QString, fragment);
    const QString path = freshPath();
    if (damage == QLatin1String("garbage")) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(8192, 'g'));
    } else if (damage != QLatin1String("missing")) {
      // withAttachmentTables is false only for the noAttachments case.
      Builder db(path, {.withAttachmentTables = damage != QLatin1String("noAttachments")});
      const qint64 sam = db.addHandle(kSam);
      db.addMessage(db.addOneToOneChat(sam), {.text = "hi", .date = 1, .handleId = sam});
      if (damage == QLatin1String("noBodyColumn")) db.execute("ALTER TABLE message DROP COLUMN attributedBody");
      if (damage == QLatin1String("noChat")) db.execute("DROP TABLE chat");
      db.close();
    }
    // The hash is taken before the reader exists, so a write by opening or querying would change
    // it; for a missing file both hashes are empty.
    const QByteArray before = fileHash(path);
    const MessagesDatabaseReader reader(path);
    expectDataError(
        [&] {
          if (operation == QLatin1String("messages")) reader.fetchMessages(kSam);
          if (operation == QLatin1String("attachments")) reader.countAttachments(kSam);
          if (operation == QLatin1String("summaries")) reader.fetchContactSummaries();
        },
        WrappedDataError::Kind(kind), fragment);
    // Strictly read-only: a missing file is not created, an existing one not touched.
    QCOMPARE(QFile::exists(path), damage != QLatin1String("missing"));
    QCOMPARE(fileHash(path), before);
  }

  // A damaged page in the middle of the message table must fail the read,
  // not yield a conversation cut short that is analysed as if complete.
  void corruptedPageFailsTheRead() {
    // 3000 rows of 310 characters each span many pages. After a first full read succeeds, a page
    // in the middle is overwritten with 0xFF bytes, and every later read must then fail with
    // "malformed" instead of returning fewer rows.
    const QString path = freshPath();
    const QString filler = QString(300, QLatin1Char('m'));
    {
      Builder db(path);
      const qint64 sam = db.addHandle(kSam);
      const qint64 chat = db.addOneToOneChat(sam);
      db.beginTransaction();
      for (int i = 0; i < 3000; ++i) {
        const QString text = QStringLiteral("row-%1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(filler);
        const qint64 id = db.addMessage(chat, {.text = text, .date = i * kSecond, .isFromMe = i % 2, .handleId = sam});
        // One attachment per ten rows gives the 300 counted below.
        if (i % 10 == 0) db.addAttachment(id);
      }
      db.commit();
      db.close();
    }
    // The same reader is used before and after the damage, so the failure must show on a reader
    // that has already read successfully.
    const MessagesDatabaseReader reader(path);
    QCOMPARE(reader.fetchMessages(kSam).size(), 3000);
    QCOMPARE(reader.countAttachments(kSam), 300);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray content = file.readAll();
    // The page size is read as a big-endian 16-bit value from bytes 16 and 17 of the file header.
    const qsizetype pageSize = (quint8(content[16]) << 8) | quint8(content[17]);
    QVERIFY(pageSize >= 512);
    QVERIFY(content.size() / pageSize > 200);  // many pages
    // The zero padding makes "row-01500 " unique, and row 1500 of 3000 lies in the middle of the
    // table.
    const qsizetype middle = content.indexOf("row-01500 ");
    QVERIFY(middle > 0);
    // Rounds the offset down to the start of its page, so exactly that page is overwritten.
    QVERIFY(file.seek(middle / pageSize * pageSize));
    file.write(QByteArray(pageSize, '\xff'));
    file.close();

    const auto query = WrappedDataError::Kind::databaseQueryFailed;
    expectDataError([&] { reader.fetchMessages(kSam); }, query, QStringLiteral("malformed"));
    expectDataError([&] { reader.countAttachments(kSam); }, query, QStringLiteral("malformed"));
    expectDataError([&] { reader.fetchContactSummaries(); }, query, QStringLiteral("malformed"));
  }

  // A copy of a live database in WAL mode without its "-shm", where the WAL
  // index cannot be made beside it: the rows only in the WAL count too. The
  // probe makes no copy, not even one it removes again; the picker's list
  // and the run's reads share one private copy, gone when the reading ends.
  void walRowsCountThroughThePrivateCopy() {
    QTemporaryDir folder;
    const QString copy = walDatabase(folder.path());
    const QString copiesPath = *PrivateDatabaseCopy::copiesFolder(options_.copies);
    const QString base = QFileInfo(*options_.copies.cacheFolder).path();
    // Creates the copies folder beforehand, closed to other users, so the creation watcher can be
    // set on it before any copy is made.
    QVERIFY(PrivateFolder::open(base, QDir(base).relativeFilePath(copiesPath).split('/'), true).isOpen());
    test::FolderCreations made(copiesPath);
    QVERIFY(made.isWatching());
    const QDir copies(copiesPath);
    // Lists the private copy folders. The checks below expect the first fetch to make one, the
    // run's later reads to reuse it, and none to remain once the reading ends.
    const auto held = [&copies] { return copies.entryList({"murmela-database-*"}, QDir::Dirs); };
    const MessagesDatabaseReader reader(copy, options_);
    // Held in an optional so reset() can end the reading before the last check, which expects the
    // copy gone.
    std::optional<MessagesDatabaseReading> reading(std::in_place, reader);
    const bool opens = reader.canOpen();
    const int madeByProbe = made.take();
    const QList<ContactSummary> summaries = reading->fetchContactSummaries();
    const int madeForPicker = made.take();
    const QStringList afterPicker = held();
    const qsizetype count = reading->fetchMessages(kSam).size();
    reading->countAttachments(kSam);
    const QStringList afterRun = held();
    reading.reset();
    QVERIFY(opens);
    QCOMPARE(count, 4);
    QCOMPARE(summaries.value(0).messageCount, 4);
    QCOMPARE(madeByProbe, 0);
    QCOMPARE(madeForPicker, 1);
    QCOMPARE(afterPicker.size(), 1);
    QCOMPARE(afterRun, afterPicker);
    QCOMPARE(held(), QStringList());
  }

  // The database is read where it really is: through a link to it or to its
  // folder (into a folder that cannot be written), and by a relative path,
  // the rows only in its "-wal" count as they do in its folder, and a stray
  // "-wal" beside the link is not read. A file system without locks does not
  // stop the private copy, nor a kernel that will not copy (the database on
  // another disk than the cache, an older kernel) or stops part-way: the
  // copy goes on through a buffer.
  void readsWhereTheDatabaseReallyIs_data() {
    QTest::addColumn<QString>("link");     // made in the reading's folder, to the real folder
    QTest::addColumn<QString>("opened");   // the path given, in the reading's folder
    QTest::addColumn<bool>("locks");
    QTest::addColumn<int>("refusedWith");  // by the kernel's copy calls; 0: they copy
    QTest::addColumn<qint64>("refusedAfter");
    QTest::newRow("the folder itself") << "" << "real/chat.db" << true << 0 << 0LL;
    // A link value reads "name>target": the name is made in the temporary folder and points at the
    // target there, by absolute path except in the relative row.
    QTest::newRow("link to the file") << "chat.db>real/chat.db" << "chat.db" << true << 0 << 0LL;
    QTest::newRow("link to the folder") << "folder>real" << "folder/chat.db" << true << 0 << 0LL;
    QTest::newRow("relative link, stray -wal beside it") << "chat.db>real/chat.db" << "chat.db" << true << 0 << 0LL;
    // The folder "missing" does not exist, so reaching real/chat.db requires ".." to be resolved
    // on the path text rather than by the file system.
    QTest::newRow("a missing folder, then ..") << "" << "missing/../real/chat.db" << true << 0 << 0LL;
    QTest::newRow("no locks on the file system") << "" << "real/chat.db" << false << 0 << 0LL;
    QTest::newRow("another file system: EXDEV") << "" << "real/chat.db" << true << EXDEV << 0LL;
    QTest::newRow("an older kernel: ENOSYS") << "" << "real/chat.db" << true << ENOSYS << 0LL;
    QTest::newRow("no copy here: EOPNOTSUPP") << "" << "real/chat.db" << true << EOPNOTSUPP << 0LL;
    QTest::newRow("EXDEV part-way") << "" << "real/chat.db" << true << EXDEV << 5000LL;
  }
  void readsWhereTheDatabaseReallyIs() {
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QFETCH(bool, locks);
    QFETCH(int, refusedWith);
    QFETCH(qint64, refusedAfter);
    QTemporaryDir folder;
    const QDir at(folder.path());
    QVERIFY(at.mkdir("real"));
    walDatabase(at.filePath("real"));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (!link.isEmpty()) {
      const QString target = link.section('>', 1);
      // The relative row passes the target as written, so the link resolves against its own
      // folder.
      QVERIFY(QFile::link(tag.startsWith("relative") ? target : at.filePath(target), at.filePath(link.section('>', 0, 0))));
    }
    // The stray "-wal" is a copy of the database file, not a WAL; reading through the link must
    // still count 4.
    if (tag.contains("stray")) QVERIFY(QFile::copy(at.filePath("real/chat.db"), at.filePath("chat.db-wal")));
    DatabaseReadingOptions options = options_;
    // Every lock call fails with ENOLCK.
    if (!locks) options.copies.lock = [](int, int) { return errno = ENOLCK, -1; };
    // Resets copied and refusals to 0 for each row; refusedAfter 0 refuses the first
    // copy_file_range call.
    refusal = {refusedWith, refusedAfter};
    if (refusedWith) options.copies.copying = {refusedClone, refusingRange};
    const QString previous = QDir::currentPath();
    // The old working folder is restored on both the failure and the success path, since QFAIL
    // returns from the test.
    QVERIFY(QDir::setCurrent(folder.path()));  // the relative paths
    qint64 counted = 0;
    qsizetype messages = 0;
    try {
      MessagesDatabaseReading reading(MessagesDatabaseReader(opened, options));
      const QList<ContactSummary> summaries = reading.fetchContactSummaries();
      counted = summaries.isEmpty() ? 0 : summaries.first().messageCount;
      messages = reading.fetchMessages(kSam).size();
    } catch (const std::exception& error) {
      QDir::setCurrent(previous);
      QFAIL(error.what());
    }
    QDir::setCurrent(previous);
    QCOMPARE(counted, 4);
    QCOMPARE(messages, 4);
    QCOMPARE(refusal.refusals, refusedWith ? 2 : 0);  // the database and its "-wal"
  }

  // With no room for the private copy, the picker's text says first what the
  // copy needs, where, and what is free, then the cause.
  void noRoomForTheCopySaysWhatItNeeds() {
    QTemporaryDir folder;
    const QString cache = folder.filePath("murmela-app");
    QVERIFY(QDir().mkpath(cache));
    test::FullFileSystem full(cache);
    // When cache is not the root of its own file system, no small file system was mounted there
    // and the test is skipped.
    if (QStorageInfo(cache).rootPath() != cache) QSKIP("Needs the right to mount a small file system.");
    DatabaseReadingOptions options = options_;
    options.copies.cacheFolder = cache;
    const MessagesDatabaseReader reader(walDatabase(folder.path()), options);
    // The text starts with the copies folder's path and ends with the underlying database error in
    // parentheses.
    const QString lead = QStringLiteral("Could not open Messages database: Not enough free space in %1: a private copy "
                                        "of the database needs ")
                             .arg(*PrivateDatabaseCopy::copiesFolder(options.copies));
    try {
      reader.fetchContactSummaries();
      QFAIL("the copy was made");
    } catch (const WrappedDataError& error) {
      QVERIFY2(error.description().startsWith(lead), qPrintable(error.description()));
      QVERIFY2(error.description().contains(" MB and 0 MB are free. Free some space there"), qPrintable(error.description()));
      QVERIFY2(error.description().endsWith("(unable to open database file)."), qPrintable(error.description()));
    }
  }

  // A relative path starting with "file:" is opened as a file of that name in the working folder,
  // not read as a URI.
  void pathThatLooksLikeAUriIsAFile() {
    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    {
      Builder db(folder.filePath(QStringLiteral("file:chat.db")));
      const qint64 sam = db.addHandle(kSam);
      db.addMessage(db.addOneToOneChat(sam), {.text = "hi", .date = 1, .handleId = sam});
      db.close();
    }
    const MessagesDatabaseReader reader(QStringLiteral("file:chat.db"));
    const int count = int(reader.fetchMessages(kSam).size());
    const bool opens = reader.canOpen();  // the permission probe names the file the same way
    QDir::setCurrent(previous);
    QCOMPARE(count, 1);
    QVERIFY(opens);
  }

  // Only an exact "-messagesDB" followed by another argument gives a path: the first such pair
  // wins, and the next argument is taken as is, even empty or flag-like. A leading "~" alone or
  // followed by "/" becomes the home folder, "~user" that user's home when the user exists, and
  // any other tilde is kept as given.
  void launchArgumentOverride_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::optional<QString>>("path");
    using Path = std::optional<QString>;
    const QString home = QDir::homePath();
    QTest::newRow("none") << QStringList{"murmela"} << Path();
    QTest::newRow("flag last") << QStringList{"murmela", "-messagesDB"} << Path();
    QTest::newRow("plain path") << QStringList{"murmela", "-messagesDB", "/tmp/x.db"} << Path("/tmp/x.db");
    QTest::newRow("tilde") << QStringList{"murmela", "-messagesDB", "~/copy/chat.db"} << Path(home + "/copy/chat.db");
    QTest::newRow("tilde alone") << QStringList{"murmela", "-messagesDB", "~"} << Path(home);
    QTest::newRow("tilde with a user") << QStringList{"m", "-messagesDB", "~root/chat.db"} << Path("/root/chat.db");
    QTest::newRow("tilde with an unknown user")
        << QStringList{"m", "-messagesDB", "~no-such-user-7/x"} << Path("~no-such-user-7/x");
    QTest::newRow("tilde inside is kept") << QStringList{"m", "-messagesDB", "a/~/b"} << Path("a/~/b");
    QTest::newRow("first occurrence wins")
        << QStringList{"m", "-messagesDB", "one.db", "-messagesDB", "two.db"} << Path("one.db");
    QTest::newRow("next argument taken as is") << QStringList{"m", "-messagesDB", "-fakeData"} << Path("-fakeData");
    QTest::newRow("empty path") << QStringList{"m", "-messagesDB", ""} << Path("");
    QTest::newRow("case-sensitive flag") << QStringList{"m", "-messagesdb", "x.db"} << Path();
    QTest::newRow("flag with value glued") << QStringList{"m", "-messagesDB=x.db"} << Path();
  }
  void launchArgumentOverride() {
    QFETCH(QStringList, arguments);
    QFETCH(std::optional<QString>, path);
    const std::optional<MessagesDatabaseReader> reader = MessagesDatabaseReader::launchArgumentOverride(arguments);
    QCOMPARE(reader.has_value(), path.has_value());
    if (reader) QCOMPARE(reader->databasePath(), *path);
  }
};

MURMELA_TEST(MessagesDatabaseReaderTest)
#include "MessagesDatabaseReaderTest.moc"
