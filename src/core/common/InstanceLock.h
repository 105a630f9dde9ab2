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
// ProcessOwner with its host name and the moment it took the lock, and that
// the holder keeps flocked for as long as it lives.
//
// A lock flocked by another process is held. Otherwise the recorded owner
// decides, whether or not the file system gives locks (ENOLCK: NFS without
// its lock daemon; ENOSYS; EOPNOTSUPP): one proven ended (a crash, a kill -9)
// gives it up and it is taken over; one running here, and one on another
// machine or in another pid namespace (nothing here can see whether it
// runs), keeps it, and its file is never removed.
//
// A lock file only ever appears whole: it is written under a name of its own
// and linked into place, which fails when a lock is there. Two starts that
// both find a dead owner's lock race for it by moving it aside; only the one
// that moved that very file goes on to link its own.
class InstanceLock {
 public:
  enum class State {
    taken,          // this process holds the lock
    heldHere,       // a process of this machine and pid namespace holds it
    heldElsewhere,  // a process on another machine or in another pid namespace holds it
    failed,         // the file cannot be made or read (errno at the time said why)
  };

  // Who holds a lock, as its file records it.
  struct Holder {
    ProcessOwner owner;
    QString hostName;  // empty where the file does not say
    QDateTime since;   // UTC; invalid where the file does not say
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
  const QString& path() const { return path_; }
  // The holder: this process once taken; the other one when held (as far as
  // its file could be read).
  const std::optional<Holder>& holder() const { return holder_; }

  // The file's text for a holder, and the holder a text records. A file in
  // the form that the previous versions' lock wrote ("<pid>\n<application>\n
  // <host name>\n…") reads as a process of this machine when its host name is
  // this one's, and as one of another machine otherwise.
  static QByteArray recordOf(const Holder& holder);
  static std::optional<Holder> holderOf(const QByteArray& record);

 private:
  State claim(LockCall lock);
  void release();

  State state_ = State::failed;
  QString path_;
  std::optional<Holder> holder_;
  FileDescriptor fd_;
};

}  // namespace murmela
