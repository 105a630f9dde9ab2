#include "common/ProcessOwner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace murmela {
namespace {

constexpr qsizetype kShortHex = 16;

QByteArray firstLine(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readLine(256).trimmed();
}

QString readMachine() {
  QByteArray id = firstLine("/etc/machine-id");
  if (id.isEmpty()) id = firstLine("/var/lib/dbus/machine-id");
  if (id.isEmpty()) id = "host:" + QSysInfo::machineHostName().toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(kShortHex));
}

QString readBoot() {
  QByteArray id = firstLine("/proc/sys/kernel/random/boot_id");
  id.replace('-', QByteArray());
  return QString::fromLatin1(id.toLower().left(kShortHex));
}

QString pidNamespaceAt(const QByteArray& process) {
  struct stat info {};
  if (::stat("/proc/" + process + "/ns/pid", &info) != 0) return {};
  return QString::number(qulonglong(info.st_ino));
}

QString readPidNamespace() { return pidNamespaceAt("self"); }

long long startTicksAt(const QString& process) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // "<pid> (<name>) <state> …": the name may hold spaces and brackets, so the
  // fields are counted from the last ")"; the start is the 22nd field.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return 0;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  constexpr qsizetype kStartField = 22 - 3;  // fields 1 and 2 precede the ")"; the list starts at field 3
  if (fields.size() <= kStartField) return 0;
  bool ok = false;
  const long long ticks = fields.at(kStartField).toLongLong(&ok);
  return ok ? ticks : 0;
}

// This process's start. Read through "self": a process in a pid namespace of
// its own whose /proc is still its parent's (unshare -p without a /proc of
// its own) finds another process at its own pid there.
long long ownStartTicks() { return startTicksAt(QStringLiteral("self")); }

// The id, in its own pid namespace, of the process /proc lists as `process`:
// the last of its "NSpid" ids; 0 where it cannot be read.
long long innermostPid(const QByteArray& process) {
  QFile status(QString::fromLatin1("/proc/" + process + "/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
    if (!line.startsWith("NSpid:")) continue;
    const QList<QByteArray> ids = line.mid(6).simplified().split(' ');
    return ids.isEmpty() ? 0 : ids.back().toLongLong();
  }
  return 0;
}

// Looks for `owner` among the processes this /proc shows of its pid
// namespace: where none of them is in that namespace, it is not one below
// this one (or it has ended, which nothing tells from a sibling's).
ProcessOwner::Liveness livenessInNamespaceBelow(const ProcessOwner& owner) {
  QDir proc(QStringLiteral("/proc"));
  bool namespaceSeen = false;
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (entry.isEmpty() || !entry.front().isDigit()) continue;
    const QByteArray process = entry.toLatin1();
    if (pidNamespaceAt(process) != owner.pidNamespace) continue;
    namespaceSeen = true;
    if (innermostPid(process) != owner.pid) continue;
    const long long started = startTicksAt(entry);
    if (owner.startTicks != 0 && started != 0 && started != owner.startTicks) continue;  // a later one took the id
    return ProcessOwner::Liveness::running;
  }
  return namespaceSeen ? ProcessOwner::Liveness::ended : ProcessOwner::Liveness::unknown;
}

}  // namespace

long long processStartTicks(long long pid) { return pid > 0 ? startTicksAt(QString::number(pid)) : 0; }

const ProcessOwner& ProcessOwner::current() {
  static ProcessOwner owner{readMachine(), readBoot(), readPidNamespace(), ::getpid(), ownStartTicks()};
  // A child forked without exec (a test's, a helper's) inherits this object
  // but is another process, perhaps in a pid namespace of its own: it reads
  // its own. Until a fork the object is only read.
  if (const pid_t pid = ::getpid(); owner.pid != pid) {
    owner.pid = pid;
    owner.startTicks = ownStartTicks();
    owner.pidNamespace = readPidNamespace();
  }
  return owner;
}

bool ProcessOwner::onKernelOf(const ProcessOwner& here) const {
  // Without a boot id, only the machine and its one kernel are known.
  return boot == here.boot && (!boot.isEmpty() || machine == here.machine);
}

ProcessOwner::Liveness ProcessOwner::liveness(const ProcessOwner& here) const {
  if (!onKernelOf(here)) return machine == here.machine ? Liveness::ended : Liveness::unknown;  // booted since
  if (pidNamespace != here.pidNamespace) {
    if (pidNamespace.isEmpty() || here.pidNamespace.isEmpty()) return Liveness::unknown;
    return livenessInNamespaceBelow(*this);
  }
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return Liveness::ended;  // no process has such an id
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return Liveness::ended;
  if (startTicks != 0) {
    const long long started = processStartTicks(pid);
    if (started != 0 && started != startTicks) return Liveness::ended;  // a later process took the id
  }
  return Liveness::running;
}

QString ProcessOwner::nameTag() const {
  return QStringLiteral("%1.%2.%3.%4").arg(QString::number(pid), pidNamespace, boot, machine);
}

std::optional<ProcessOwner> ProcessOwner::fromNameTag(QStringView tag) {
  static const QRegularExpression form(QStringLiteral("^([0-9]{1,19})\\.([0-9]*)\\.([0-9a-f]*)\\.([0-9a-f]{16})$"));
  const QRegularExpressionMatch match = form.match(tag);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const long long pid = match.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return ProcessOwner{match.captured(4), match.captured(3), match.captured(2), pid, 0};
}

}  // namespace murmela
