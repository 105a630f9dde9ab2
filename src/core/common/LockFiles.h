#pragma once

#include "common/FileDescriptor.h"
#include "common/OwnerLock.h"

#include <QByteArray>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace murmela {

// The file operations of a lock that records its owner (InstanceLock): files
// that appear whole, the identity of one file, its record, and its age.
namespace LockFiles {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> idOf(int fd);
// Of the entry at `path` itself (a link is not followed).
std::optional<FileId> idOf(const QByteArray& path);

// The first bytes of `fd`, up to a record's most.
QByteArray readRecord(int fd);

// Whether `fd` has stood unchanged long enough that no start is still
// writing it: a file cut off between its making and its writing (a power
// cut, or a kill where no hard link lets a record appear whole).
bool standsUnwritten(int fd);

enum class Made { made, exists, failed };
struct Making {
  Made made = Made::failed;
  FileDescriptor fd;    // the file made, open and flocked where locks work
  bool locked = false;  // whether it is flocked
};
// Makes `path` whole with what `record` gives for it (called with whether the
// file is flocked): written under a name of its own ("<path>.<name tag>.new")
// and linked into place, which fails when something is there. A file system
// without hard links gets the file made exclusively in place. `exists` also
// where the name of its own went meanwhile (a sweep took it for an ended
// start's): the caller looks again. Where it fails, errno says why.
Making makeWhole(const QByteArray& path, const std::function<QByteArray(bool locked)>& record, LockCall lock);

}  // namespace LockFiles
}  // namespace murmela
