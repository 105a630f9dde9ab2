#include "common/InstanceLock.h"

#include "common/LockFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace murmela {
namespace {

using namespace LockFiles;

const QByteArray kFirstLine = "murmela-lock 1";
// A lock that keeps changing under a start (others taking and leaving it, a
// takeover under way) is looked at this often, this far apart, before the
// start counts it as held.
constexpr int kAttempts = 20;
constexpr int kAttemptPauseMs = 25;
const QString kTakeover = QStringLiteral(".takeover-");

// A hash of a machine known by an id or a name, as ProcessOwner names one.
QString machineOf(const QByteArray& id) {
  return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(16));
}

// The name of the program running as `pid`, as the previous versions read
// it: the file /proc/<pid>/exe leads to. Empty where it cannot be read.
QString programOf(long long pid) {
  QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
  target.remove(QStringLiteral(" (deleted)"));
  return QFileInfo(target).fileName();
}

// The previous versions' form: "<pid>\n<program>\n<host name>\n<machine id>\n
// <boot id>\n" (the last two only from later ones).
std::optional<InstanceLock::Holder> holderOfEarlierForm(const QList<QByteArray>& lines) {
  if (lines.isEmpty()) return std::nullopt;
  const QString pid = QString::fromLatin1(lines.front());
  std::optional<ProcessOwner> owner = ownerFromName(pid);
  if (!owner || ProcessOwner::fromNameTag(pid)) return std::nullopt;
  const QString host = QString::fromUtf8(lines.value(2));
  const QByteArray machineId = lines.value(3).trimmed();
  const QByteArray bootId = lines.value(4).trimmed();
  if (!machineId.isEmpty())
    owner->machine = machineOf(machineId);
  else if (!host.isEmpty() && host != QSysInfo::machineHostName())
    owner->machine = machineOf("host:" + host.toUtf8());
  if (!bootId.isEmpty())
    owner->boot = QString::fromLatin1(QByteArray(bootId).replace('-', QByteArray()).toLower().left(16));
  else if (owner->machine != ProcessOwner::current().machine)
    owner->boot.clear();
  if (owner->machine != ProcessOwner::current().machine) owner->pidNamespace.clear();
  return InstanceLock::Holder{*owner, host, {}, true, QString::fromUtf8(lines.value(1))};
}

// How a holder's process looks from here, looked up at most once (one in
// another pid namespace is a walk through /proc).
class LivenessOf {
 public:
  explicit LivenessOf(const std::optional<InstanceLock::Holder>& holder) : holder_(holder) {}
  ProcessOwner::Liveness operator()() {
    if (!seen_) seen_ = holder_ ? holder_->owner.liveness() : ProcessOwner::Liveness::unknown;
    return *seen_;
  }

 private:
  const std::optional<InstanceLock::Holder>& holder_;
  std::optional<ProcessOwner::Liveness> seen_;
};

// Whether the holder of a lock is proven gone. `freeLock`: this start could
// flock the lock.
bool provenEnded(const InstanceLock::Holder& holder, bool freeLock, LivenessOf& liveness) {
  if (freeLock && holder.flocked && freeLockProvesEnded(holder.owner)) return true;
  switch (liveness()) {
    case ProcessOwner::Liveness::ended:
      return true;
    case ProcessOwner::Liveness::running: {
      if (holder.program.isEmpty()) return false;
      const QString program = programOf(holder.owner.pid);
      return !program.isEmpty() && program != holder.program;
    }
    case ProcessOwner::Liveness::unknown:
      return false;
  }
  return false;
}

// Whether a file that records `holder` (none where it does not read) was
// left by a start that ended.
bool leftByEndedStart(const std::optional<InstanceLock::Holder>& holder, int fd, LivenessOf& liveness) {
  return holder ? provenEnded(*holder, false, liveness) : standsUnwritten(fd);
}
bool leftByEndedStart(const std::optional<InstanceLock::Holder>& holder, int fd) {
  LivenessOf liveness(holder);
  return leftByEndedStart(holder, fd, liveness);
}

InstanceLock::State heldBy(const std::optional<InstanceLock::Holder>& holder, LivenessOf& liveness) {
  return holder && liveness() == ProcessOwner::Liveness::unknown ? InstanceLock::State::heldElsewhere
                                                                 : InstanceLock::State::heldHere;
}

// The takeover claims of one dead lock: "<lock>.takeover-<its key>.<n>".
struct Claims {
  QByteArray base;  // up to the number
  QDir folder;
  QString prefix;  // the base's file name

  Claims(const QByteArray& path, const FileId& dead, const QByteArray& record)
      : folder(QFileInfo(QFile::decodeName(path)).absolutePath()) {
    const QByteArray key = QCryptographicHash::hash(record + QByteArray::number(qulonglong(dead.device)) + ':' +
                                                        QByteArray::number(qulonglong(dead.inode)),
                                                    QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
    base = path + kTakeover.toLatin1() + key + '.';
    prefix = QFileInfo(QFile::decodeName(base)).fileName();
  }
  int newest() const {
    int top = 0;
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
      bool ok = false;
      const int number = QStringView(name).mid(prefix.size()).toInt(&ok);
      if (ok) top = std::max(top, number);
    }
    return top;
  }
  QByteArray numbered(int number) const { return base + QByteArray::number(number); }
  void removeAll() const {
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
      if (!name.endsWith(QLatin1String(".new"))) ::unlink(QFile::encodeName(folder.filePath(name)).constData());
  }
};

enum class Takeover { taken, lookAgain, failed };

// Takes over the dead lock at `path`, the file `dead` that read `record`,
// where no locks tell: under a claim of its own, which no other start holds
// while its maker lives, a start checks that the lock is still that file and
// replaces it.
Takeover takeOverDeadLock(const QByteArray& path, const FileId& dead, const QByteArray& record,
                          const std::function<QByteArray(bool)>& ours, LockCall lock, Making& made) {
  const Claims claims(path, dead, record);
  const int newest = claims.newest();
  if (newest > 0) {
    const FileDescriptor claim(::open(claims.numbered(newest).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!claim.isOpen()) return Takeover::lookAgain;  // its takeover is done
    if (!leftByEndedStart(InstanceLock::holderOf(readRecord(claim.get())), claim.get()))
      return Takeover::lookAgain;  // under way
  }
  const Making claim = makeWhole(claims.numbered(newest + 1), ours, lock);
  if (claim.made != Made::made) return claim.made == Made::exists ? Takeover::lookAgain : Takeover::failed;
  const QByteArray ourClaim = claims.numbered(newest + 1);
  const FileDescriptor now(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!now.isOpen() || idOf(now.get()) != dead || readRecord(now.get()) != record) {
    ::unlink(ourClaim.constData());
    return Takeover::lookAgain;  // taken over meanwhile
  }
  ::unlink(path.constData());
  made = makeWhole(path, ours, lock);
  const int error = errno;
  claims.removeAll();
  errno = error;
  if (made.made == Made::failed) return Takeover::failed;
  return made.made == Made::made ? Takeover::taken : Takeover::lookAgain;
}

// The maker that "<lock>.<name tag>.new" (or ".ended", which earlier versions
// made) records; none for other names.
std::optional<ProcessOwner> makerOfOwnName(const QString& name) {
  for (const QLatin1String suffix : {QLatin1String(".new"), QLatin1String(".ended")}) {
    if (!name.endsWith(suffix)) continue;
    const QString stem = name.chopped(suffix.size());
    qsizetype start = stem.size();
    for (int field = 0; field < 4 && start > 0; ++field)  // a name tag has four fields
      start = stem.lastIndexOf(QLatin1Char('.'), start - 1);
    return start > 0 ? ProcessOwner::fromNameTag(QStringView(stem).mid(start + 1)) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

InstanceLock::~InstanceLock() { release(); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this == &other) return *this;
  release();
  state_ = other.state_;
  error_ = other.error_;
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
  if (result.state_ == State::failed) result.error_ = errno;
  if (result.state_ == State::taken) result.sweepLeftovers(lock);
  return result;
}

InstanceLock::State InstanceLock::claim(LockCall lock) {
  const QByteArray name = QFile::encodeName(path_);
  Holder self{ProcessOwner::current(),
              QSysInfo::machineHostName(),
              QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC),
              true,
              {}};
  const auto ours = [&self](bool locked) {
    self.flocked = locked;
    return recordOf(self);
  };
  const auto taken = [this, &self](FileDescriptor fd) {
    fd_ = std::move(fd);
    holder_ = self;
    return State::taken;
  };

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) QThread::msleep(kAttemptPauseMs);
    FileDescriptor fd(::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isOpen()) {
      if (errno != ENOENT) return State::failed;
      Making made = makeWhole(name, ours, lock);
      if (made.made == Made::failed) return State::failed;
      if (made.made == Made::made) return taken(std::move(made.fd));
      continue;
    }
    const std::optional<FileId> id = idOf(fd.get());
    const OwnerLock locked = takeOwnerLock(fd.get(), lock);
    const QByteArray record = readRecord(fd.get());
    holder_ = holderOf(record);
    if (!id || idOf(name) != id) continue;  // removed or replaced meanwhile: look again
    LivenessOf liveness(holder_);
    switch (locked) {
      case OwnerLock::busy:  // its holder has it flocked
        return heldBy(holder_, liveness);
      case OwnerLock::held:
        // Nobody on this kernel holds it flocked; an owner that took it
        // without (NFS before its lock daemon came back), or on another
        // kernel whose locks do not reach this one, decides by its record.
        if (holder_ && !provenEnded(*holder_, true, liveness)) return heldBy(holder_, liveness);
        if (::ftruncate(fd.get(), 0) != 0 || writeAll(fd.get(), ours(true)) != 0) return State::failed;
        return taken(std::move(fd));
      case OwnerLock::unavailable: {  // no locks here: the record decides
        if (!leftByEndedStart(holder_, fd.get(), liveness)) return heldBy(holder_, liveness);
        Making made;
        switch (takeOverDeadLock(name, *id, record, ours, lock, made)) {
          case Takeover::taken:
            return taken(std::move(made.fd));
          case Takeover::lookAgain:
            continue;
          case Takeover::failed:
            return State::failed;
        }
        break;
      }
    }
  }
  holder_.reset();
  return State::heldHere;
}

void InstanceLock::sweepLeftovers(LockCall lock) const {
  const QFileInfo lockFile(path_);
  const QDir folder = lockFile.absoluteDir();
  const QString prefix = lockFile.fileName() + QLatin1Char('.');
  for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
    const QByteArray path = QFile::encodeName(folder.filePath(name));
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.isOpen()) continue;
    bool ended = false;
    if (const std::optional<ProcessOwner> maker = makerOfOwnName(name)) {
      // Flocked by its maker from the start where locks work; still, one
      // just made may not be yet.
      ended = maker->liveness() == ProcessOwner::Liveness::ended ||
              (standsUnwritten(fd.get()) && isLeftByEndedProcess(fd.get(), maker, lock));
    } else if (QStringView(name).mid(prefix.size() - 1).startsWith(kTakeover)) {
      ended = leftByEndedStart(holderOf(readRecord(fd.get())), fd.get());
    }
    if (ended) ::unlink(path.constData());
  }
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
  field("flock", holder.flocked ? QStringLiteral("held") : QStringLiteral("none"));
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
    else if (key == "flock")
      holder.flocked = value != QLatin1String("none");
  }
  if (!pidRead || holder.owner.machine.isEmpty()) return std::nullopt;
  return holder;
}

}  // namespace murmela
