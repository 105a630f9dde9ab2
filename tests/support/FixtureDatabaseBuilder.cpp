/*
 * Builds a fresh SQLite file in the shape of a Messages database for tests, then fills it through
 * add methods that return row ids for later calls: handle ids go into chats, chat ids into
 * messages, and message ids into attachments. The constructor deletes any earlier file, creates
 * the schema (attachment tables only on request) and prepares the two bulk inserts, which live
 * until `close`. Other statements are `OneShot` objects, finalized when their scope ends. Failures
 * throw `std::runtime_error`, and after `close` the methods that touch the database throw
 * "closed". One counter, `guidCounter_`, numbers message, attachment and group chat names.
 */
#include "support/FixtureDatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

namespace murmela::test {

namespace {

// The tables and columns of a Messages database that the reader names, with a
// few of the neighbouring columns and the indexes a real database has.
constexpr const char* kSchema = R"sql(
CREATE TABLE handle (
  ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE,
  id TEXT NOT NULL,
  country TEXT,
  service TEXT NOT NULL,
  uncanonicalized_id TEXT,
  person_centric_id TEXT,
  UNIQUE (id, service)
);
CREATE TABLE chat (
  ROWID INTEGER PRIMARY KEY AUTOINCREMENT,
  guid TEXT UNIQUE NOT NULL,
  style INTEGER,
  state INTEGER,
  account_id TEXT,
  chat_identifier TEXT,
  service_name TEXT,
  display_name TEXT,
  is_archived INTEGER DEFAULT 0
);
CREATE TABLE message (
  ROWID INTEGER PRIMARY KEY AUTOINCREMENT,
  guid TEXT UNIQUE NOT NULL,
  text TEXT,
  replace INTEGER DEFAULT 0,
  service_center TEXT,
  handle_id INTEGER DEFAULT 0,
  subject TEXT,
  country TEXT,
  attributedBody BLOB,
  version INTEGER DEFAULT 0,
  type INTEGER DEFAULT 0,
  service TEXT,
  account TEXT,
  date INTEGER,
  date_read INTEGER,
  date_delivered INTEGER,
  is_delivered INTEGER DEFAULT 0,
  is_finished INTEGER DEFAULT 0,
  is_from_me INTEGER DEFAULT 0,
  is_read INTEGER DEFAULT 0,
  cache_has_attachments INTEGER DEFAULT 0,
  associated_message_guid TEXT DEFAULT NULL,
  associated_message_type INTEGER DEFAULT 0,
  thread_originator_guid TEXT DEFAULT NULL
);
CREATE TABLE chat_handle_join (
  chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,
  handle_id INTEGER REFERENCES handle (ROWID) ON DELETE CASCADE,
  UNIQUE (chat_id, handle_id)
);
CREATE TABLE chat_message_join (
  chat_id INTEGER REFERENCES chat (ROWID) ON DELETE CASCADE,
  message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE,
  message_date INTEGER DEFAULT 0,
  PRIMARY KEY (chat_id, message_id)
);
CREATE INDEX chat_message_join_idx_message_id_only ON chat_message_join (message_id);
CREATE INDEX chat_message_join_idx_message_date_id_chat_id ON chat_message_join (chat_id, message_date, message_id);
CREATE INDEX chat_handle_join_idx_handle_id ON chat_handle_join (handle_id);
CREATE INDEX message_idx_handle ON message (handle_id, date);
CREATE INDEX message_idx_date ON message (date);
)sql";

// Created only when `options.withAttachmentTables` is set. Without these tables, `addAttachment`
// and `joinAttachment` throw when they prepare their statements.
constexpr const char* kAttachmentSchema = R"sql(
CREATE TABLE attachment (
  ROWID INTEGER PRIMARY KEY AUTOINCREMENT,
  guid TEXT UNIQUE NOT NULL,
  created_date INTEGER DEFAULT 0,
  filename TEXT,
  uti TEXT,
  mime_type TEXT,
  transfer_state INTEGER DEFAULT 0,
  is_outgoing INTEGER DEFAULT 0,
  transfer_name TEXT,
  total_bytes INTEGER DEFAULT 0
);
CREATE TABLE message_attachment_join (
  message_id INTEGER REFERENCES message (ROWID) ON DELETE CASCADE,
  attachment_id INTEGER REFERENCES attachment (ROWID) ON DELETE CASCADE,
  UNIQUE (message_id, attachment_id)
);
CREATE INDEX message_attachment_join_idx_message_id ON message_attachment_join (message_id);
)sql";

// Adds SQLite's latest error for the connection to `what`; with no connection it adds "no
// database".
[[noreturn]] void fail(sqlite3* database, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + (database ? sqlite3_errmsg(database) : "no database"));
}

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is destroyed when
  // this returns.
  sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// An absent value binds SQL NULL rather than a text.
void bindOptionalText(sqlite3_stmt* statement, int index, const std::optional<QString>& text) {
  if (text)
    bindText(statement, index, *text);
  else
    sqlite3_bind_null(statement, index);
}

// Small statements run once; the bulk inserts keep theirs prepared.
struct OneShot {
  sqlite3_stmt* statement = nullptr;
  // Finalizing a null statement does nothing, and the destructor also runs when an exception
  // unwinds the scope.
  ~OneShot() { sqlite3_finalize(statement); }
};

// The bytes of a literal, its embedded zeros included.
template <size_t N>
QByteArray bytes(const char (&literal)[N]) {
  // N - 1 drops only the terminating zero, so bytes("a\x00b") gives 3 bytes, where a plain char
  // pointer would stop at the first zero.
  return QByteArray(literal, N - 1);
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int byteCount) {
  // Appends the low byte first: 0x012C with byteCount 2 appends 0x2C, then 0x01.
  for (int i = 0; i < byteCount; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

FixtureDatabaseBuilder::FixtureDatabaseBuilder(const QString& path, Options options) {
  // Deleting the old file and its journal makes every build start from an empty database.
  QFile::remove(path);
  QFile::remove(path + QStringLiteral("-journal"));
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    // A failed open can still return a handle that carries the error; a null handle means
    // allocation failed.
    const std::string message = database_ ? sqlite3_errmsg(database_) : "out of memory";
    sqlite3_close(database_);
    database_ = nullptr;
    throw std::runtime_error("cannot create fixture database: " + message);
  }
  // A fixture needs no durability: no syncs, and the journal kept in memory.
  execute(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY"));
  // `kSchema` holds several statements, and `sqlite3_exec` runs each of them in turn.
  execute(QString::fromUtf8(kSchema));
  if (options.withAttachmentTables) execute(QString::fromUtf8(kAttachmentSchema));
  // ?4 fills date, date_read and date_delivered, so all three equal `row.date`; service and
  // is_finished are fixed.
  insertMessage_ = prepare(
      "INSERT INTO message (guid, text, attributedBody, date, date_read, date_delivered, is_from_me, handle_id, "
      "cache_has_attachments, service, associated_message_guid, associated_message_type, is_finished) "
      "VALUES (?1, ?2, ?3, ?4, ?4, ?4, ?5, ?6, ?7, 'iMessage', ?8, ?9, 1)");
  insertChatMessage_ = prepare("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?1, ?2, ?3)");
}

// `close` can throw through `fail`, and a destructor must not let that escape, so the error is
// dropped here; call `close` directly to see it.
FixtureDatabaseBuilder::~FixtureDatabaseBuilder() {
  try {
    close();
  } catch (...) {
  }
}

void FixtureDatabaseBuilder::close() {
  // The statements are finalized first because `sqlite3_close` refuses with SQLITE_BUSY while any
  // statement is unfinalized.
  sqlite3_finalize(insertMessage_);
  sqlite3_finalize(insertChatMessage_);
  insertMessage_ = insertChatMessage_ = nullptr;
  // `fail` throws before `database_` is cleared, so a failed close leaves the handle and a later
  // call can retry.
  if (database_ && sqlite3_close(database_) != SQLITE_OK) fail(database_, "close");
  database_ = nullptr;
}

sqlite3_stmt* FixtureDatabaseBuilder::prepare(const char* sql) {
  if (!database_) throw std::runtime_error("fixture database is closed");
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database_, sql, -1, &statement, nullptr) != SQLITE_OK) fail(database_, sql);
  return statement;
}

// Requires the step to end with SQLITE_DONE. Resetting and clearing the bindings lets a kept
// statement be reused with no stale values. The result is the connection's last inserted row id,
// which callers ignore for join rows and updates.
qint64 FixtureDatabaseBuilder::insertAndGetRowId(sqlite3_stmt* statement) {
  if (sqlite3_step(statement) != SQLITE_DONE) fail(database_, "insert");
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return sqlite3_last_insert_rowid(database_);
}

void FixtureDatabaseBuilder::execute(const QString& sql) {
  if (!database_) throw std::runtime_error("fixture database is closed");
  char* error = nullptr;
  // SQLite allocates the error text, so it is copied into a std::string before `sqlite3_free`
  // releases it.
  if (sqlite3_exec(database_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("fixture statement failed: " + message);
  }
}

// Without BEGIN and COMMIT, each insert commits on its own; wrapping many `addMessage` calls makes
// bulk fills one transaction.
void FixtureDatabaseBuilder::beginTransaction() { execute(QStringLiteral("BEGIN")); }

void FixtureDatabaseBuilder::commit() { execute(QStringLiteral("COMMIT")); }

qint64 FixtureDatabaseBuilder::addHandle(const QString& id, const QString& service) {
  // ?1 is bound once and used twice, so uncanonicalized_id equals id. Adding the same id and
  // service twice breaks UNIQUE and throws.
  OneShot insert{prepare("INSERT INTO handle (id, service, uncanonicalized_id) VALUES (?1, ?2, ?1)")};
  bindText(insert.statement, 1, id);
  bindText(insert.statement, 2, service);
  return insertAndGetRowId(insert.statement);
}

qint64 FixtureDatabaseBuilder::addChat(int style, const QList<qint64>& handleIds, const QString& chatIdentifier) {
  OneShot insert{prepare(
      "INSERT INTO chat (guid, style, state, chat_identifier, service_name) VALUES (?1, ?2, 3, ?3, 'iMessage')")};
  // For a group chat the guid ends ";+;chat100000001"; any other style uses "-" and the
  // identifier, and state is fixed at 3.
  bindText(insert.statement, 1, QStringLiteral("iMessage;%1;%2").arg(style == kGroupStyle ? "+" : "-", chatIdentifier));
  sqlite3_bind_int(insert.statement, 2, style);
  bindText(insert.statement, 3, chatIdentifier);
  const qint64 chatId = insertAndGetRowId(insert.statement);

  // One join row is added per handle id, and `insertAndGetRowId` resets the statement between
  // rows. A repeated id breaks UNIQUE(chat_id, handle_id) and throws after the chat row is already
  // written.
  OneShot join{prepare("INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?1, ?2)")};
  for (const qint64 handleId : handleIds) {
    sqlite3_bind_int64(join.statement, 1, chatId);
    sqlite3_bind_int64(join.statement, 2, handleId);
    insertAndGetRowId(join.statement);
  }
  return chatId;
}

qint64 FixtureDatabaseBuilder::addOneToOneChat(qint64 handleId) {
  OneShot lookup{prepare("SELECT id FROM handle WHERE ROWID = ?1")};
  sqlite3_bind_int64(lookup.statement, 1, handleId);
  // The handle's id text becomes the chat identifier; when no handle row exists, handle 7 gives
  // "handle-7".
  QString identifier = QStringLiteral("handle-%1").arg(handleId);
  if (sqlite3_step(lookup.statement) == SQLITE_ROW)
    identifier = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lookup.statement, 0)));
  return addChat(kOneToOneStyle, {handleId}, identifier);
}

qint64 FixtureDatabaseBuilder::addGroupChat(const QList<qint64>& handleIds) {
  // The shared counter is offset, so with no earlier guids the first group is "chat100000001".
  // Messages and attachments also advance the counter, so the numbers skip.
  return addChat(kGroupStyle, handleIds, QStringLiteral("chat%1").arg(++guidCounter_ + 100000000));
}

qint64 FixtureDatabaseBuilder::addMessage(qint64 chatId, const MessageRow& row) {
  sqlite3_stmt* insert = insertMessage_;
  if (!insert) throw std::runtime_error("fixture database is closed");
  // `value_or` evaluates its argument before the call, so the counter advances even when
  // `row.guid` is set.
  bindText(insert, 1, row.guid.value_or(QStringLiteral("FIXTURE-MESSAGE-%1").arg(++guidCounter_)));
  bindOptionalText(insert, 2, row.text);
  if (row.attributedBody)
    sqlite3_bind_blob(insert, 3, row.attributedBody->constData(), static_cast<int>(row.attributedBody->size()),
                      SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(insert, 3);
  sqlite3_bind_int64(insert, 4, row.date);
  sqlite3_bind_int(insert, 5, row.isFromMe);
  sqlite3_bind_int64(insert, 6, row.handleId);
  sqlite3_bind_int(insert, 7, row.hasAttachments ? 1 : 0);
  bindOptionalText(insert, 8, row.associatedMessageGuid);
  sqlite3_bind_int(insert, 9, row.associatedMessageType);
  // The message row is inserted first so that its row id can go into the chat join, whose
  // message_date repeats `row.date`.
  const qint64 messageId = insertAndGetRowId(insert);

  sqlite3_bind_int64(insertChatMessage_, 1, chatId);
  sqlite3_bind_int64(insertChatMessage_, 2, messageId);
  sqlite3_bind_int64(insertChatMessage_, 3, row.date);
  insertAndGetRowId(insertChatMessage_);
  return messageId;
}

qint64 FixtureDatabaseBuilder::addAttributedBodyMessage(qint64 chatId, const QString& text, qint64 date, bool isFromMe,
                                                        qint64 handleId) {
  MessageRow row;
  // The text is stored only as an encoded blob, not in the text column.
  row.attributedBody = encodeAttributedBody(text);
  row.date = date;
  row.isFromMe = isFromMe ? 1 : 0;
  row.handleId = handleId;
  return addMessage(chatId, row);
}

// The database is built in a temporary folder: one message is checkpointed into chat.db, and three
// are left only in the WAL because automatic checkpoints are off. The copies are taken while `db`
// is still open, because closing the last connection would checkpoint the WAL away. The result is
// the copy's path, or empty when a copy fails.
QString FixtureDatabaseBuilder::liveWalDatabase(const QString& folder, const QString& handle) {
  QTemporaryDir live;
  const QString path = live.filePath(QStringLiteral("chat.db"));
  const QString copy = QDir(folder).filePath(QStringLiteral("chat.db"));
  FixtureDatabaseBuilder db(path);
  db.execute(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0"));
  const qint64 other = db.addHandle(handle);
  const qint64 chat = db.addOneToOneChat(other);
  db.addMessage(chat, {.text = QStringLiteral("in the file"), .date = 1, .handleId = other});
  // TRUNCATE moves the first message into the main file and empties the WAL, so the later inserts
  // are the only WAL content.
  db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  for (int i = 2; i <= 4; ++i)
    db.addMessage(chat, {.text = QStringLiteral("only in the WAL"), .date = i, .handleId = other});
  // `QFile::copy` does not overwrite, so an existing chat.db in `folder` makes this return empty.
  if (!QFile::copy(path, copy) || !QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"))) return {};
  return copy;
}

QString FixtureDatabaseBuilder::reactionText(Reaction reaction, const QString& quotedText) {
  // Indexed by the enum's value, so the order must match `Reaction`: value 3 with "hi" gives
  // `Laughed at "hi"`.
  static const char* const kVerbs[] = {"Loved", "Liked", "Disliked", "Laughed at", "Emphasized", "Questioned"};
  const char* verb = kVerbs[static_cast<int>(reaction)];
  return QStringLiteral("%1 \"%2\"").arg(QLatin1String(verb), quotedText);
}

qint64 FixtureDatabaseBuilder::addReaction(qint64 chatId, Reaction reaction, const QString& quotedText, qint64 date,
                                           bool isFromMe, qint64 handleId) {
  MessageRow row;
  row.text = reactionText(reaction, quotedText);
  row.date = date;
  row.isFromMe = isFromMe ? 1 : 0;
  row.handleId = handleId;
  // Enum value 1 gives type 2001; every reaction points at the same fixed target guid.
  row.associatedMessageType = 2000 + static_cast<int>(reaction);
  row.associatedMessageGuid = QStringLiteral("p:0/FIXTURE-TARGET");
  return addMessage(chatId, row);
}

qint64 FixtureDatabaseBuilder::addAttachment(qint64 messageId, const QString& fileName, const QString& mimeType) {
  OneShot insert{
      prepare("INSERT INTO attachment (guid, filename, mime_type, transfer_name, transfer_state, total_bytes) "
              "VALUES (?1, ?2, ?3, ?4, 5, 1024)")};
  bindText(insert.statement, 1, QStringLiteral("FIXTURE-ATTACHMENT-%1").arg(++guidCounter_));
  // The filename column gets a fixed folder prefix, while transfer_name keeps the bare name;
  // transfer_state and total_bytes are fixed.
  bindText(insert.statement, 2, QStringLiteral("~/Library/Messages/Attachments/00/00/") + fileName);
  bindText(insert.statement, 3, mimeType);
  bindText(insert.statement, 4, fileName);
  const qint64 attachmentId = insertAndGetRowId(insert.statement);
  joinAttachment(messageId, attachmentId);
  return attachmentId;
}

void FixtureDatabaseBuilder::joinAttachment(qint64 messageId, qint64 attachmentId) {
  OneShot join{prepare("INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?1, ?2)")};
  sqlite3_bind_int64(join.statement, 1, messageId);
  sqlite3_bind_int64(join.statement, 2, attachmentId);
  insertAndGetRowId(join.statement);
  // The UPDATE also ends in SQLITE_DONE, so `insertAndGetRowId` runs it; the row id it returns is
  // not used.
  OneShot mark{prepare("UPDATE message SET cache_has_attachments = 1 WHERE ROWID = ?1")};
  sqlite3_bind_int64(mark.statement, 1, messageId);
  insertAndGetRowId(mark.statement);
}

QByteArray FixtureDatabaseBuilder::encodeAttributedBody(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // The length counts UTF-8 bytes, not characters: "é" counts 2.
  const auto length = static_cast<quint32>(utf8.size());

  // The start of a serialized attributed string as the Messages app stores it.
  QByteArray body = bytes(
      "\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString"
      "\x00\x84\x84\x08NSObject\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01");
  body.append('+');
  // Worked lengths: 5 gives the single byte 0x05 (0x80 still fits one byte); 300 gives 0x81, 0x2C,
  // 0x01; 70000 gives 0x82, 0x70, 0x11, 0x01, 0x00.
  if (length <= 0x80) {
    body.append(static_cast<char>(length));
  } else if (length <= 0xFFFF) {
    body.append(static_cast<char>(0x81));
    appendLittleEndian(body, length, 2);
  } else {
    body.append(static_cast<char>(0x82));
    appendLittleEndian(body, length, 4);
  }
  // The raw UTF-8 follows the length, and the same trailing bytes are appended whatever the text.
  body.append(utf8);
  // The attribute run that follows the string.
  body.append(
      bytes("\x86\x84\x02iI\x01\x01\x92\x84\x84\x84\x0cNSDictionary\x00\x94\x84\x01i\x01\x92"
            "\x84\x96\x96\x1d__kIMMessagePartAttributeName\x86\x92\x84\x84\x84\x08NSNumber"
            "\x00\x84\x84\x07NSValue\x00\x94\x84\x01*\x84\x99\x99\x00\x86\x86\x86"));
  return body;
}

}  // namespace murmela::test
