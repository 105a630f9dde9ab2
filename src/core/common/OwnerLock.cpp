/*
 * Sorts non-blocking flock results, reads makers from names, and weighs a lock's answer against
 * the recorded owner's liveness to decide whether a maker is gone.
 */
#include "common/OwnerLock.h"

#include <cerrno>

namespace murmela {
OwnerLock takeOwnerLock(int fd, LockCall lock) {
  int result = 0;
  while ((result = lock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result == 0) return OwnerLock::held;
  // Every errno but EWOULDBLOCK counts as a file system giving no locks.
  return errno == EWOULDBLOCK ? OwnerLock::busy : OwnerLock::unavailable;
}

std::optional<ProcessOwner> ownerFromName(QStringView text) {
  if (std::optional<ProcessOwner> tagged = ProcessOwner::fromNameTag(text)) return tagged;
  bool ok = false;
  const long long pid = text.toLongLong(&ok);
  // "1234" gives this process's owner with pid 1234 and start ticks 0; "" or "-5" give none.
  if (!ok || text.isEmpty() || !text.front().isDigit()) return std::nullopt;
  ProcessOwner here = ProcessOwner::current();
  here.pid = pid;
  here.startTicks = 0;
  return here;
}

bool freeLockProvesEnded(const ProcessOwner& lockedBy) { return lockedBy.onKernelOf(ProcessOwner::current()); }

bool isLeftByEndedProcess(int lockFd, const std::optional<ProcessOwner>& owner, LockCall lock) {
  if (lockFd >= 0) {
    switch (takeOwnerLock(lockFd, lock)) {
      case OwnerLock::held:
        // With no owner recorded, a free lock alone proves it gone.
        if (!owner || freeLockProvesEnded(*owner)) return true;
        break;
      case OwnerLock::busy:
        return false;  // its maker holds it
      case OwnerLock::unavailable:
        break;
    }
  }
  return owner && owner->liveness() == ProcessOwner::Liveness::ended;
}

}  // namespace murmela
