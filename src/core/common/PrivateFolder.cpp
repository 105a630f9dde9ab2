#include "common/PrivateFolder.h"

#include "common/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace murmela {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// File systems that keep no owners or modes of their own: every file shows
// the owner and mode the mount gives (vfat and exFAT always; a CIFS or SMB
// share whose server has no Unix extensions).
bool keepsNoPermissions(int fd, const FolderCalls& calls) {
  struct statfs info {};
  if (calls.statFileSystem(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Whether a folder made in `parent` now would be the user's, as the advice to
// remove a folder and have it made again promises. Where the mount gives
// every file to its own user (a file system run through FUSE as well) it
// would not be. None where no folder can be made there.
std::optional<bool> madeFolderIsOwn(int parent, const FolderCalls& calls) {
  const QByteArray name =
      ".murmela-owner-probe-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
  if (::mkdirat(parent, name.constData(), 0700) != 0) return std::nullopt;
  FileDescriptor probe(::openat(parent, name.constData(), kFolderFlags));
  struct stat info {};
  const bool known = probe.isOpen() && calls.stat(probe.get(), &info) == 0;
  probe.reset();
  ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
  return known ? std::optional<bool>(info.st_uid == ::geteuid()) : std::nullopt;
}

QString modeText(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0')); }

// Where a folder cannot be made the user's alone, neither a chmod nor making
// it again helps: only a folder elsewhere does.
QString noPermissionsKept(const QString& path, const QString& what) {
  return QStringLiteral("The folder %1 %2: its file system keeps no permissions, so nothing there can be yours "
                        "alone. Set XDG_CACHE_HOME to a folder on a disk that keeps permissions, or copy the "
                        "database with its -wal file to a folder you can write and open it there.")
      .arg(path, what);
}

// Why the folder `fd` just opened at `path` in `parent` may not hold private
// files, or empty. A folder of the user's open to others is closed to them
// here, as a chmod would.
QString unfitness(int parent, int fd, const QString& path, const FolderCalls& calls) {
  struct stat info {};
  const auto unreadable = [&path] {
    return QStringLiteral("The folder %1 could not be read: %2.").arg(path, FileSystem::describeErrno(errno));
  };
  if (calls.stat(fd, &info) != 0) return unreadable();
  if (info.st_uid != ::geteuid()) {
    if (keepsNoPermissions(fd, calls) || madeFolderIsOwn(parent, calls) == false)
      return noPermissionsKept(path, QStringLiteral("belongs to user %1, not to you").arg(info.st_uid));
    return QStringLiteral("The folder %1 belongs to another user. Remove it; it is made again as yours alone.")
        .arg(path);
  }
  if ((info.st_mode & 077) == 0) return {};
  const mode_t before = info.st_mode;
  const int refused = calls.changeMode(fd, 0700) == 0 ? 0 : errno;
  if (calls.stat(fd, &info) != 0) return unreadable();
  if ((info.st_mode & 077) == 0) return {};
  // Refused a mode change of a folder of its own (EPERM from a FUSE file
  // system, ENOTSUP): its file system keeps none.
  if (refused == 0 || refused == EPERM || refused == EOPNOTSUPP || keepsNoPermissions(fd, calls))
    return noPermissionsKept(path, QStringLiteral("stays open to other users (mode %1) when set to 0700")
                                       .arg(modeText(info.st_mode)));
  return QStringLiteral("The folder %1 is open to other users (mode %2) and could not be closed to them: %3.")
      .arg(path, modeText(before), FileSystem::describeErrno(refused));
}

}  // namespace

PrivateFolder PrivateFolder::open(const QString& base, const QStringList& names, bool make, const FolderCalls& calls) {
  PrivateFolder folder;
  folder.path_ = base;
  if (make) FileSystem::createPrivateFolders(base);
  folder.fd_.reset(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.fd_.isOpen()) {
    if (make || errno != ENOENT)
      folder.failure_ =
          QStringLiteral("The folder %1 could not be opened: %2.").arg(base, FileSystem::describeErrno(errno));
    return folder;
  }
  for (const QString& name : names) {
    folder.path_ = QDir(folder.path_).filePath(name);
    const QByteArray encoded = QFile::encodeName(name);
    bool made = false;
    FileDescriptor next(::openat(folder.fd_.get(), encoded.constData(), kFolderFlags));
    if (!next.isOpen() && errno == ENOENT && make) {
      made = ::mkdirat(folder.fd_.get(), encoded.constData(), 0700) == 0;
      if (!made && errno != EEXIST) {
        folder.failure_ = QStringLiteral("The folder %1 could not be made: %2.")
                              .arg(folder.path_, FileSystem::describeErrno(errno));
        folder.fd_.reset();
        return folder;
      }
      next.reset(::openat(folder.fd_.get(), encoded.constData(), kFolderFlags));
    }
    if (!next.isOpen()) {
      const int error = errno;
      struct stat entry {};
      if ((error == ELOOP || error == ENOTDIR) &&
          ::fstatat(folder.fd_.get(), encoded.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode)) {
        folder.failure_ = QStringLiteral("The folder %1 is a symbolic link, and private files are kept only in a "
                                         "folder of your own. Remove the link; the folder is made again.")
                              .arg(folder.path_);
      } else if (error == ENOTDIR) {
        folder.failure_ = QStringLiteral("%1 is not a folder. Remove it; the folder is made again.").arg(folder.path_);
      } else if (make || error != ENOENT) {
        folder.failure_ = QStringLiteral("The folder %1 could not be opened: %2.")
                              .arg(folder.path_, FileSystem::describeErrno(error));
      }
      folder.fd_.reset();
      return folder;
    }
    if (made) calls.changeMode(next.get(), 0700);  // whatever the umask left of it
    if (QString unfit = unfitness(folder.fd_.get(), next.get(), folder.path_, calls); !unfit.isEmpty()) {
      folder.failure_ = std::move(unfit);
      folder.fd_.reset();
      return folder;
    }
    folder.fd_ = std::move(next);
  }
  return folder;
}

QStringList PrivateFolder::entries() const { return isOpen() ? FileSystem::entriesAt(fd_.get()) : QStringList(); }

std::optional<QString> PrivateFolder::makeUniqueFolder(const QString& prefix) const {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString name = prefix;
    for (int i = 0; i < 6; ++i) name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    const QByteArray encoded = QFile::encodeName(name);
    if (::mkdirat(fd_.get(), encoded.constData(), 0700) == 0) {
      ::fchmodat(fd_.get(), encoded.constData(), 0700, 0);  // whatever the umask left of it
      return name;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

FileDescriptor PrivateFolder::openFolder(const QString& name) const {
  return FileDescriptor(::openat(fd_.get(), QFile::encodeName(name).constData(), kFolderFlags));
}

void PrivateFolder::remove(const QString& name) const {
  if (isOpen()) FileSystem::removeTreeAt(fd_.get(), name);
}

}  // namespace murmela
