#pragma once

#include "common/FileDescriptor.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace murmela {

// What PrivateFolder learns of a folder it opened and how it closes one to
// others: the system's calls, unless a test puts in answers it cannot make
// real (another user's folder as root, a file system that keeps no modes).
struct FolderCalls {
  int (*stat)(int fd, struct stat* info) = ::fstat;
  int (*changeMode)(int fd, mode_t mode) = ::fchmod;
  int (*statFileSystem)(int fd, struct statfs* info) = ::fstatfs;
};

// A folder that holds the user's private files (such as private copies of
// the Messages database), opened as a handle so that nothing is made in,
// listed in or removed from anywhere else: a symbolic link at the folder, or
// at a folder between it and its base, is refused rather than followed (a
// sweep through a link would delete what lies outside), and so is a folder
// that belongs to another user. A folder of the user's own that is open to
// others is closed to them (mode 0700) and used; one that stays open (a file
// system that keeps no modes: vfat or exFAT without a dmask, a network share
// without Unix permissions) is refused, and so is one such a file system gives
// to another user, with advice that works there.
class PrivateFolder {
 public:
  // `base` (a folder the user chose, such as the cache folder) is followed as
  // it stands, and made when missing when `make`. Each of `names` is then
  // opened in the one before without following a link (O_NOFOLLOW |
  // O_DIRECTORY); when missing it is made (mode 0700) when `make`, else the
  // folder stays closed without a failure.
  static PrivateFolder open(const QString& base, const QStringList& names, bool make, const FolderCalls& calls = {});

  bool isOpen() const { return fd_.isOpen(); }
  int fd() const { return fd_.get(); }
  const QString& path() const { return path_; }
  // Why it is not open: sentences that name the folder and say what to do.
  const QString& failure() const { return failure_; }

  // The names of the folder's entries.
  QStringList entries() const;
  // Makes a folder (mode 0700) named `prefix` and six random characters in
  // this one, and returns its name; none, with errno set, when that fails.
  std::optional<QString> makeUniqueFolder(const QString& prefix) const;
  // Opens the folder `name` of this one without following a link.
  FileDescriptor openFolder(const QString& name) const;
  // Removes `name` and everything in it, never following a link (a link
  // goes, not what it leads to). Failures are ignored.
  void remove(const QString& name) const;

 private:
  FileDescriptor fd_;
  QString path_;
  QString failure_;
};

}  // namespace murmela
