#include "common/OwnerLock.h"

#include <cerrno>

namespace murmela {
namespace {

bool locksUnavailable(int error) { return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

OwnerLock takeOwnerLock(int fd, LockCall lock) {
  int result = 0;
  while ((result = lock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result == 0) return OwnerLock::held;
  return locksUnavailable(errno) ? OwnerLock::unavailable : OwnerLock::failed;
}

std::optional<ProcessOwner> ownerFromName(QStringView text) {
  if (std::optional<ProcessOwner> tagged = ProcessOwner::fromNameTag(text)) return tagged;
  bool ok = false;
  const long long pid = text.toLongLong(&ok);
  if (!ok || text.isEmpty() || !text.front().isDigit()) return std::nullopt;
  ProcessOwner here = ProcessOwner::current();
  here.pid = pid;
  here.startTicks = 0;
  return here;
}

bool isLeftByEndedProcess(int lockFd, const std::optional<ProcessOwner>& owner, LockCall lock) {
  if (lockFd >= 0) {
    switch (takeOwnerLock(lockFd, lock)) {
      case OwnerLock::held:
        return true;
      case OwnerLock::failed:
        if (errno == EWOULDBLOCK) return false;  // its maker holds it
        break;
      case OwnerLock::unavailable:
        break;
    }
  }
  return owner && owner->liveness() == ProcessOwner::Liveness::ended;
}

}  // namespace murmela
