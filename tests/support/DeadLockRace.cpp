/*
 * Forks processes to race for a lock file whose record names a process that has already ended,
 * with the lock call forced to fail so that each `InstanceLock::take` must judge the lock from the
 * record alone. `deadOwnersLock` produces such a record. `startsThatTookDeadLock` writes the
 * record, releases its forked children together through one pipe and counts their replies on
 * another.
 */
#include "support/DeadLockRace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace murmela {

QByteArray deadOwnersLock() {
  const pid_t ended = ::fork();
  // The child exits at once and is reaped, so the pid put into the record belongs to a process
  // that has ended.
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  InstanceLock::Holder dead;
  dead.owner = ProcessOwner::current();
  dead.owner.pid = ended;
  dead.owner.startTicks = 0;
  dead.hostName = QStringLiteral("here");
  return InstanceLock::recordOf(dead);
}

int startsThatTookDeadLock(const QString& path, const QByteArray& record, int starts) {
  // Every lock call in the round fails with ENOLCK.
  constexpr LockCall noLocks = [](int, int) { return errno = ENOLCK, -1; };
  const QDir folder = QFileInfo(path).absoluteDir();
  // Removes the lock file and every file whose name starts with it, so leftovers from an earlier
  // round cannot change this one.
  for (const QString& left : folder.entryList({QFileInfo(path).fileName() + QLatin1Char('*')}, QDir::Files))
    QFile::remove(folder.filePath(left));
  QFile lock(path);
  if (!lock.open(QIODevice::WriteOnly) || lock.write(record) != record.size()) return -1;
  lock.close();
  int go[2], told[2];
  if (::pipe(go) != 0) return -1;
  if (::pipe(told) != 0) return ::close(go[0]), ::close(go[1]), -1;
  std::vector<pid_t> children;
  for (int i = 0; i < starts; ++i) {
    if (const pid_t child = ::fork(); child != 0) {
      children.push_back(child);
      continue;
    }
    char byte = 0;
    ::close(go[1]);
    // Each child waits on the start pipe. Once the parent closes its write end, every read sees
    // end of file together; any other result ends that child with status 3.
    if (::read(go[0], &byte, 1) != 0) ::_exit(3);                  // all go when the pipe closes
    const InstanceLock taken = InstanceLock::take(path, noLocks);  // held until the round ends
    byte = taken.state() == InstanceLock::State::taken ? 'T' : '-';
    if (::write(told[1], &byte, 1) == 1) ::read(go[0], &byte, 1);
    ::_exit(0);
  }
  ::close(go[1]);
  int took = 0, heard = 0;
  // Reads one reply byte per child and counts each 'T'.
  for (char byte = 0; heard < starts && ::read(told[0], &byte, 1) == 1; ++heard) took += byte == 'T';
  for (const pid_t child : children) ::kill(child, SIGKILL), ::waitpid(child, nullptr, 0);
  ::close(go[0]), ::close(told[0]), ::close(told[1]);
  // For example, with 8 starts, 8 replies and one 'T', the result is 1. With fewer replies the
  // result is -1.
  return heard == starts ? took : -1;
}

}  // namespace murmela
