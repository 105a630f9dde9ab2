#pragma once

#include "common/ProcessOwner.h"

#include <QStringView>

#include <optional>

#include <sys/file.h>

namespace murmela {

// What a process makes for itself and a later start sweeps when the process
// died without cleaning up (a private copy of the database, a download's
// staging file, a partial write) is told from what a living process still
// uses in one way: its maker holds an flock on it for as long as it lives
// (the lock goes with the process, a kill -9 included), and the maker, named
// in the file's name, decides where no lock can tell. The name records the
// maker as ProcessOwner::nameTag() does (machine, boot, pid namespace and
// pid), since a pid alone means nothing to a process in another pid
// namespace or on another machine that shares the folder.
//
// The lock call: flock(2) unless a test puts in one that fails as a file
// system without locks does.
using LockCall = int (*)(int fd, int operation);
inline constexpr LockCall kSystemLock = ::flock;

enum class OwnerLock {
  held,         // taken; held until the descriptor closes
  busy,         // another open file holds it (EWOULDBLOCK)
  unavailable,  // any other failure: the file system gives no locks here
                // (ENOLCK: NFS without its lock daemon; ENOSYS; EOPNOTSUPP;
                // EIO on some FUSE mounts), and the maker goes on unlocked
};
// Takes the maker's lock on `fd` without waiting.
OwnerLock takeOwnerLock(int fd, LockCall lock = kSystemLock);

// The maker that a name records: a name tag (ProcessOwner::nameTag()), or,
// in names that earlier versions made, a bare process id, which is taken as
// a process of this machine, boot and pid namespace, as those versions took
// it. None for any other text.
std::optional<ProcessOwner> ownerFromName(QStringView text);

// Whether a lock that `lockedBy` made and this process could take proves it
// gone: only on the kernel it ran on (another machine's locks on a shared
// file system stay on that machine), and only where it took the lock.
bool freeLockProvesEnded(const ProcessOwner& lockedBy);

// Whether what a process made was left by one that is gone. `lockFd`: its
// lock file opened for reading, or -1 where there is none (a maker that
// never locks, or died before it made one). A lock of this kernel's that can
// be taken says gone (and stays held on `lockFd`, so the sweep removes under
// it); one held by another says alive. Where the lock cannot tell (no lock
// file, a file system without locks, a maker of another kernel), `owner` must
// be proven gone (ProcessOwner::liveness() says ended): an owner on another
// machine or in a pid namespace nothing here can see never is, nor is an
// unknown one.
bool isLeftByEndedProcess(int lockFd, const std::optional<ProcessOwner>& owner, LockCall lock = kSystemLock);

}  // namespace murmela
