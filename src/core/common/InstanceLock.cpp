#include "common/InstanceLock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace murmela {
namespace {

const QByteArray kFirstLine = "murmela-lock 1";
// A lock that keeps changing under a start (others taking and leaving it) is
// looked at this often before the start counts it as held.
constexpr int kAttempts = 10;
constexpr qint64 kMaxRecordBytes = 4096;
// A lock whose record does not read was cut off between its making and its
// writing (a power cut, or a kill where no hard link lets the record appear
// whole); once it has stood this long, no start is still writing it.
constexpr time_t kUnwrittenAfterSeconds = 10;

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> idOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

bool standsUnwritten(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && ::time(nullptr) - info.st_mtime >= kUnwrittenAfterSeconds;
}

std::optional<FileId> idOf(const QByteArray& path) {
  struct stat info {};
  if (::lstat(path.constData(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

QByteArray readRecord(int fd) {
  QByteArray bytes(kMaxRecordBytes, Qt::Uninitialized);
  qint64 size = 0;
  while (size < kMaxRecordBytes) {
    const ssize_t read = ::pread(fd, bytes.data() + size, size_t(kMaxRecordBytes - size), off_t(size));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    size += read;
  }
  bytes.truncate(size);
  return bytes;
}

// The machine of a host that is known only by its name, as ProcessOwner names
// a machine without a machine id.
QString machineOfHost(const QString& host) {
  return QString::fromLatin1(
      QCryptographicHash::hash("host:" + host.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The previous versions' form: "<pid>\n<application>\n<host name>\n…".
std::optional<InstanceLock::Holder> holderOfEarlierForm(const QList<QByteArray>& lines) {
  if (lines.isEmpty()) return std::nullopt;
  const QString pid = QString::fromLatin1(lines.front());
  const QString host = QString::fromUtf8(lines.value(2));
  std::optional<ProcessOwner> owner = ownerFromName(pid);
  if (!owner || ProcessOwner::fromNameTag(pid)) return std::nullopt;
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
    owner->machine = machineOfHost(host);
    owner->boot.clear();
    owner->pidNamespace.clear();
  }
  return InstanceLock::Holder{*owner, host, {}};
}

// Writes our record into a fresh file of its own, flocked where locks work,
// and links it into place: the lock appears whole and already held. A file
// system without hard links gets the file made exclusively in place.
enum class Made { made, exists, failed };
Made makeLock(const QByteArray& path, const QByteArray& record, LockCall lock, FileDescriptor& out) {
  const QByteArray fresh = path + '.' + ProcessOwner::current().nameTag().toLatin1() + ".new";
  FileDescriptor fd(::open(fresh.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.isOpen()) return Made::failed;
  bool linked = takeOwnerLock(fd.get(), lock) != OwnerLock::failed && writeAll(fd.get(), record) == 0 &&
                ::link(fresh.constData(), path.constData()) == 0;
  const int error = errno;
  ::unlink(fresh.constData());
  if (linked) {
    out = std::move(fd);
    return Made::made;
  }
  if (error == EEXIST) return Made::exists;
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return Made::failed;
  fd.reset(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.isOpen()) return errno == EEXIST ? Made::exists : Made::failed;
  if (takeOwnerLock(fd.get(), lock) == OwnerLock::failed || writeAll(fd.get(), record) != 0) {
    ::unlink(path.constData());
    return Made::failed;
  }
  out = std::move(fd);
  return Made::made;
}

// Removes the dead owner's lock `dead` found at `path`. Only the start that
// moves that very file aside removes it; one that moved a lock another start
// has just made in its place puts that one back.
void removeDeadLock(const QByteArray& path, const FileId& dead) {
  const QByteArray aside = path + '.' + ProcessOwner::current().nameTag().toLatin1() + ".ended";
  if (::rename(path.constData(), aside.constData()) != 0) return;  // another start moved it first
  if (idOf(aside) != dead) ::link(aside.constData(), path.constData());
  ::unlink(aside.constData());
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this == &other) return *this;
  release();
  state_ = other.state_;
  path_ = std::move(other.path_);
  holder_ = std::move(other.holder_);
  fd_ = std::move(other.fd_);
  return *this;
}

void InstanceLock::release() {
  if (!fd_.isOpen()) return;
  const QByteArray name = QFile::encodeName(path_);
  // Removed while still held, so a start that opened it before sees it gone.
  if (idOf(name) == idOf(fd_.get())) ::unlink(name.constData());
  fd_.reset();
}

InstanceLock InstanceLock::take(const QString& path, LockCall lock) {
  InstanceLock result;
  result.path_ = path;
  result.state_ = result.claim(lock);
  return result;
}

InstanceLock::State InstanceLock::claim(LockCall lock) {
  const QByteArray name = QFile::encodeName(path_);
  const ProcessOwner& here = ProcessOwner::current();
  const Holder self{here, QSysInfo::machineHostName(),
                    QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC)};
  const QByteArray record = recordOf(self);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FileDescriptor fd(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isOpen()) {
      if (errno != ENOENT) return State::failed;
      switch (makeLock(name, record, lock, fd)) {
        case Made::made:
          fd_ = std::move(fd);
          holder_ = self;
          return State::taken;
        case Made::exists:
          continue;
        case Made::failed:
          return State::failed;
      }
    }
    const std::optional<FileId> id = idOf(fd.get());
    const OwnerLock locked = takeOwnerLock(fd.get(), lock);
    const int lockError = errno;
    holder_ = holderOf(readRecord(fd.get()));
    if (locked == OwnerLock::failed && lockError != EWOULDBLOCK) return State::failed;
    if (!id || idOf(name) != id) continue;  // removed or replaced meanwhile: look again
    const ProcessOwner::Liveness liveness = holder_ ? holder_->owner.liveness(here) : ProcessOwner::Liveness::unknown;
    const State heldBy =
        holder_ && liveness == ProcessOwner::Liveness::unknown ? State::heldElsewhere : State::heldHere;

    switch (locked) {
      case OwnerLock::failed:  // its holder has it flocked
        return heldBy;
      case OwnerLock::held:
        // Nobody here holds it; still, an owner that took it while the file
        // system gave no locks (NFS before its lock daemon came back) holds
        // none, and another machine's locks may not reach this one's: only an
        // owner proven ended (or none that reads) gives it up.
        if (holder_ && liveness != ProcessOwner::Liveness::ended) return heldBy;
        if (::ftruncate(fd.get(), 0) != 0 || writeAll(fd.get(), record) != 0) return State::failed;
        fd_ = std::move(fd);
        holder_ = self;
        return State::taken;
      case OwnerLock::unavailable:  // no locks here: the record decides
        if (holder_ ? liveness != ProcessOwner::Liveness::ended : !standsUnwritten(fd.get())) return heldBy;
        removeDeadLock(name, *id);
        continue;
    }
  }
  holder_.reset();
  return State::heldHere;
}

QByteArray InstanceLock::recordOf(const Holder& holder) {
  QByteArray text = kFirstLine + '\n';
  auto field = [&text](const char* key, const QString& value) {
    QString line = value;
    line.remove(QLatin1Char('\n'));
    text += QByteArray(key) + '=' + line.toUtf8() + '\n';
  };
  field("machine", holder.owner.machine);
  field("boot", holder.owner.boot);
  field("pid-namespace", holder.owner.pidNamespace);
  field("pid", QString::number(holder.owner.pid));
  field("start-ticks", QString::number(holder.owner.startTicks));
  field("host", holder.hostName);
  field("since", holder.since.toUTC().toString(Qt::ISODate));
  return text;
}

std::optional<InstanceLock::Holder> InstanceLock::holderOf(const QByteArray& record) {
  const QList<QByteArray> lines = record.split('\n');
  if (lines.front() != kFirstLine) return holderOfEarlierForm(lines);
  Holder holder;
  bool pidRead = false;
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    const QByteArray key = line.left(equals);
    const QString value = QString::fromUtf8(line.mid(equals + 1));
    if (key == "machine")
      holder.owner.machine = value;
    else if (key == "boot")
      holder.owner.boot = value;
    else if (key == "pid-namespace")
      holder.owner.pidNamespace = value;
    else if (key == "pid")
      holder.owner.pid = value.toLongLong(&pidRead);
    else if (key == "start-ticks")
      holder.owner.startTicks = value.toLongLong();
    else if (key == "host")
      holder.hostName = value;
    else if (key == "since")
      holder.since = QDateTime::fromString(value, Qt::ISODate);
  }
  if (!pidRead || holder.owner.machine.isEmpty()) return std::nullopt;
  return holder;
}

}  // namespace murmela
