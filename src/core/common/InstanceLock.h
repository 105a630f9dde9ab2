#pragma once

#include "common/FileDescriptor.h"
#include "common/OwnerLock.h"
#include "common/ProcessOwner.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace murmela {

// The lock that lets one process at a time run as the application of a user:
// a file (in the application folder) that records who holds it, the holder's
// ProcessOwner with its host name, the moment it took the lock and whether
// it holds it flocked, which it then does for as long as it lives.
//
// A lock flocked by another process is held. One that this start can flock
// is no one's where its holder took it flocked on this kernel: a crash ends
// a flock in whatever container or sandbox it ran. Otherwise, and wherever
// flock fails (ENOLCK: NFS without its lock daemon; ENOSYS; EOPNOTSUPP; EIO
// on some FUSE mounts: any error but a wait), the recorded owner decides:
// one proven ended (a crash, a kill -9, an earlier boot) gives it up; one
// running here, and one on another machine or in a pid namespace this one
// cannot see, keeps it, and its file is never removed.
//
// A lock file only ever appears whole: it is written under a name of its own
// and linked into place, which fails when a lock is there. Where flock fails,
// a dead owner's lock is taken over one start at a time: a start first makes
// a takeover claim for that very lock ("murmela.lock.takeover-<lock>.<n>",
// made whole the same way, so only one start makes each), and only the
// holder of its newest claim removes it; a claim whose maker is proven ended
// gives way to the next number.
class InstanceLock {
 public:
  enum class State {
    taken,          // this process holds the lock
    heldHere,       // a process of this machine and pid namespace holds it
    heldElsewhere,  // a process on another machine or in another pid namespace holds it
    failed,         // no lock file can be made or read (error() says why)
  };

  // Who holds a lock, as its file records it.
  struct Holder {
    ProcessOwner owner;
    QString hostName;  // empty where the file does not say
    QDateTime since;   // UTC; invalid where the file does not say
    // Whether the holder took the lock flocked (where the file does not say,
    // as the previous versions did wherever locks worked, it did).
    bool flocked = true;
    // The previous versions' form only: the name of the holder's program. A
    // process of another program at its pid took the id.
    QString program;
    bool operator==(const Holder&) const = default;
  };

  InstanceLock() = default;
  InstanceLock(InstanceLock&&) = default;
  // Releases the lock it held, if any, first.
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  // Releases a lock this process took: the file goes.
  ~InstanceLock();

  // Takes the lock at `path` without waiting. `lock`: flock(2) unless a test
  // puts in one that fails as a file system without locks does.
  static InstanceLock take(const QString& path, LockCall lock = kSystemLock);

  State state() const { return state_; }
  // Why it failed: the errno of the call that did.
  int error() const { return error_; }
  const QString& path() const { return path_; }
  // The holder: this process once taken; the other one when held (as far as
  // its file could be read).
  const std::optional<Holder>& holder() const { return holder_; }

  // The file's text for a holder, and the holder a text records. A file in
  // the form that the previous versions' lock wrote ("<pid>\n<program>\n<host
  // name>\n<machine id>\n<boot id>\n") reads as a process of the machine
  // its machine id (or, without one, its host name) names, in the boot its
  // boot id names, and in this pid namespace.
  static QByteArray recordOf(const Holder& holder);
  static std::optional<Holder> holderOf(const QByteArray& record);

 private:
  State claim(LockCall lock);
  void release();
  // Removes what starts that ended left beside the lock: their files made
  // under names of their own, and their takeover claims.
  void sweepLeftovers(LockCall lock) const;

  State state_ = State::failed;
  int error_ = 0;
  QString path_;
  std::optional<Holder> holder_;
  FileDescriptor fd_;
};

}  // namespace murmela
