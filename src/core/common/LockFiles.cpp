/*
 * Implements the file work behind a lock that records its owner: identity by device and inode, a
 * bounded read of the record, an age test for files cut off before their writing, and making a
 * lock file appear whole. makeWhole writes and flocks the record under the maker's own ".new"
 * name, then hard-links it into place, so the lock name either holds nothing or a finished record;
 * without hard links it falls back to exclusive creation in place.
 */
#include "common/LockFiles.h"

#include "common/ProcessOwner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace murmela::LockFiles {
namespace {

// A longer record is cut off at this many bytes.
constexpr qint64 kMaxRecordBytes = 4096;
constexpr time_t kUnwrittenAfterSeconds = 10;

}  // namespace

std::optional<FileId> idOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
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
    // An interrupted read is retried at the same offset.
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    size += read;
  }
  bytes.truncate(size);
  return bytes;
}

bool standsUnwritten(int fd) {
  struct stat info {};
  // A file last changed 10 or more seconds ago counts; one whose fstat fails does not.
  return ::fstat(fd, &info) == 0 && ::time(nullptr) - info.st_mtime >= kUnwrittenAfterSeconds;
}

Making makeWhole(const QByteArray& path, const std::function<QByteArray(bool locked)>& record, LockCall lock) {
  Making result;
  const QByteArray fresh = path + '.' + ProcessOwner::current().nameTag().toLatin1() + ".new";
  FileDescriptor fd(::open(fresh.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.isOpen()) return result;
  const OwnerLock locked = takeOwnerLock(fd.get(), lock);
  // A busy flock on a fresh name means another open file holds it, so nothing is written or
  // linked.
  const bool linked = locked != OwnerLock::busy && writeAll(fd.get(), record(locked == OwnerLock::held)) == 0 &&
                      ::link(fresh.constData(), path.constData()) == 0;
  const int error = errno;
  ::unlink(fresh.constData());
  if (linked) {
    result = {Made::made, std::move(fd), locked == OwnerLock::held};
    return result;
  }
  // ENOENT means the own name was swept meanwhile, so the caller looks again.
  if (error == EEXIST || error == ENOENT) {
    result.made = Made::exists;
    return result;
  }
  errno = error;
  // Only errors of a file system without hard links lead to making the file in place; others fail
  // with errno kept.
  if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS) return result;
  fd.reset(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.isOpen()) {
    if (errno == EEXIST) result.made = Made::exists;
    return result;
  }
  const OwnerLock inPlace = takeOwnerLock(fd.get(), lock);
  if (const int failed =
          inPlace == OwnerLock::busy ? EWOULDBLOCK : writeAll(fd.get(), record(inPlace == OwnerLock::held))) {
    ::unlink(path.constData());
    errno = failed;
    return result;
  }
  result = {Made::made, std::move(fd), inPlace == OwnerLock::held};
  return result;
}

}  // namespace murmela::LockFiles
