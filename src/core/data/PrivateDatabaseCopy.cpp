/*
 * Makes a private copy of a SQLite database and its "-wal", and sweeps away copies that are left
 * over. The constructor runs three steps in order. check() opens and stamps the source files and
 * adds up their sizes. place() opens the copies folder, checks free space, makes this copy's
 * folder with the owner's name tag and takes the lock. copyFiles() copies the bytes. A failure at
 * any step makes the constructor remove the copy's folder, so that only a valid copy keeps one.
 * isCurrent() later compares the stamps taken by check() with the files as they are now.
 */
#include "data/PrivateDatabaseCopy.h"

#include "common/DiskSpace.h"
#include "common/FileCopy.h"
#include "common/FileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace murmela {
namespace {

const QString kFolderPrefix = QStringLiteral("murmela-database-");
const QString kCopiesName = QStringLiteral("database-copies");
constexpr char kLockName[] = "owner.lock";
// Room left beyond the copied bytes: the WAL index SQLite makes beside the copy.
constexpr qint64 kExtraRoom = 4 << 20;
// Earlier versions made "murmela-database-XXXXXX" in the temporary folder for
// the length of one call; one that has not changed for this long is left over.
constexpr qint64 kEarlierCopyAgeSeconds = 600;

// Starts with a space because it is appended to a sentence that is already finished.
QString spaceAdvice() {
  return QStringLiteral(
      " Free some space there, or copy the database with its -wal file to a folder you can write and open that "
      "copy.");
}

QString cannotRead(const QString& path, int error) {
  return QStringLiteral("%1 could not be read: %2.").arg(path, FileSystem::describeErrno(error));
}

// The maker a copy folder's name records ("murmela-database-<owner>-<random>").
std::optional<ProcessOwner> ownerOf(const QString& name) {
  // "murmela-database-<tag>-Ab12Cd" loses the prefix and is cut at the first "-", which leaves
  // "<tag>". A tag never holds a "-", so it comes through whole.
  return ownerFromName(QStringView(name).mid(kFolderPrefix.size()).split(QLatin1Char('-')).front());
}

// "database-copies" in the cache folder, and the cache folder itself, opened
// without following a link; the cache folder's own folder is followed.
PrivateFolder openCopiesFolder(const PrivateDatabaseCopy::Options& options, bool make) {
  const QFileInfo cache(*options.cacheFolder);
  // cache.path() is the cache folder's parent, which is followed as it stands; the cache folder
  // and "database-copies" are the names opened without following a link.
  return PrivateFolder::open(cache.path(), {cache.fileName(), kCopiesName}, make);
}

void removeEarlierVersionsCopies() {
  const FileDescriptor temporary(
      ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!temporary.isOpen()) return;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  for (const QString& name : FileSystem::entriesAt(temporary.get())) {
    // Only "prefix + six characters" matches; the names made now carry an owner tag and are
    // longer, so they never match here.
    if (!name.startsWith(kFolderPrefix) || name.size() != kFolderPrefix.size() + 6) continue;
    struct stat info {};
    // With AT_SYMLINK_NOFOLLOW a link is never a directory, so it is skipped. Only the user's own
    // folders that have gone at least 600 seconds unmodified are removed.
    if (::fstatat(temporary.get(), QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || now - info.st_mtim.tv_sec < kEarlierCopyAgeSeconds)
      continue;
    FileSystem::removeTreeAt(temporary.get(), name);
  }
}

}  // namespace

// The files to copy, opened and checked.
struct PrivateDatabaseCopy::Sources {
  QString paths[2];
  FileDescriptor files[2];  // the "-wal" stays closed when there is none
  qint64 needed = kExtraRoom;
};

PrivateDatabaseCopy::PrivateDatabaseCopy(const QString& databasePath, const Options& options) : source_(databasePath) {
  Sources sources;
  if (!options.cacheFolder) {
    failure_ = QStringLiteral(
        "There is no folder for a private copy of the database: neither XDG_CACHE_HOME nor a home folder is set.");
  } else if (check(sources) && place(sources, options)) {
    copyFiles(sources, options.copying);
  }
  // Past this point the copy has failed, so its folder goes and path() is returned empty.
  if (failure_.isEmpty()) return;
  removeOwnFolder();
  path_.clear();
}

PrivateDatabaseCopy::~PrivateDatabaseCopy() {
  // Removed while still locked: a sweep never sees it half gone and unowned.
  removeOwnFolder();
}

void PrivateDatabaseCopy::removeOwnFolder() {
  if (folderName_.isEmpty()) return;
  // Only the folder's handle is closed here; lock_ stays open until the members are destroyed, so
  // the folder is removed while it is still locked.
  folder_.reset();
  copies_.remove(folderName_);
  folderName_.clear();
}

// The files are opened and checked first: nothing is made for one that
// cannot be read, and what is copied is what was checked.
bool PrivateDatabaseCopy::check(Sources& sources) {
  sources.paths[0] = source_;
  sources.paths[1] = source_ + QStringLiteral("-wal");
  for (int i = 0; i < 2; ++i) {
    sources.files[i] = FileDescriptor::openForReading(sources.paths[i]);
    if (!sources.files[i].isOpen()) {
      // A missing "-wal" ends the loop with success: files[1] stays closed and stamps_[1] keeps
      // exists == false, which isCurrent() later compares against.
      if (i == 1 && errno == ENOENT) break;
      failure_ = cannotRead(sources.paths[i], errno);
      return false;
    }
    struct stat info {};
    if (::fstat(sources.files[i].get(), &info) != 0) {
      failure_ = cannotRead(sources.paths[i], errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      failure_ = QStringLiteral("%1 is not a regular file.").arg(sources.paths[i]);
      return false;
    }
    // The stamp comes from the open descriptor, so it describes the very file that will be copied.
    stamps_[i] = stampOf(info);
    sources.needed += info.st_size;
  }
  return true;
}

// A folder for the copy, where there is room for it, locked by its owner.
bool PrivateDatabaseCopy::place(const Sources& sources, const Options& options) {
  copies_ = openCopiesFolder(options, true);
  if (!copies_.isOpen()) {
    failure_ = copies_.failure();
    return false;
  }
  // When freeBytes gives no answer the check passes; with 16 MiB needed and 10 MiB free it fails
  // here.
  if (const std::optional<qint64> free = DiskSpace::freeBytes(copies_.fd()); free && *free < sources.needed) {
    failure_ = DiskSpace::notEnoughSpace(copies_.path(), QStringLiteral("a private copy of the database"),
                                         sources.needed, *free) +
               spaceAdvice();
    return false;
  }
  const std::optional<QString> name =
      copies_.makeUniqueFolder(kFolderPrefix + ProcessOwner::current().nameTag() + QLatin1Char('-'));
  if (name) {
    folderName_ = *name;
    folder_ = copies_.openFolder(*name);
  }
  // If the folder was made but could not be opened, folderName_ is already set, so the
  // constructor's cleanup still removes it.
  if (!folder_.isOpen()) {
    failure_ = QStringLiteral("No folder for the copy could be made in %1: %2.")
                   .arg(copies_.path(), FileSystem::describeErrno(errno));
    return false;
  }
  const QString folder = QDir(copies_.path()).filePath(folderName_);
  lock_.reset(::openat(folder_.get(), kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  // busy means another holder has the lock, which counts as a failure; unavailable means the file
  // system has no locks, which the step below handles.
  const OwnerLock lock = lock_.isOpen() ? takeOwnerLock(lock_.get(), options.lock) : OwnerLock::unavailable;
  if (!lock_.isOpen() || lock == OwnerLock::busy) {
    failure_ = QStringLiteral("The copy in %1 could not be locked: %2.").arg(folder, FileSystem::describeErrno(errno));
    return false;
  }
  if (lock == OwnerLock::unavailable) {
    // No locks on this file system: without a lock file, a sweep goes by the
    // owner in the folder's name.
    ::unlinkat(folder_.get(), kLockName, 0);
    lock_.reset();
  }
  // The copy keeps the source's file name, so SQLite looks for "<name>-wal" beside it.
  path_ = QDir(folder).filePath(QFileInfo(source_).fileName());
  return true;
}

void PrivateDatabaseCopy::copyFiles(Sources& sources, const KernelCopy& copying) {
  const QString name = QFileInfo(source_).fileName();
  const QString targets[2] = {name, name + QStringLiteral("-wal")};
  // Stops at the first closed source, so a "-wal" that does not exist is never made.
  for (int i = 0; i < 2 && sources.files[i].isOpen(); ++i) {
    FileDescriptor target(::openat(folder_.get(), QFile::encodeName(targets[i]).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    ContentCopy copied =
        target.isOpen() ? copyFileContents(sources.files[i].get(), target.get(), copying) : ContentCopy{errno, true};
    // An error returned by close (such as a delayed write error) is also treated as a write
    // failure.
    if (copied.error == 0) copied = ContentCopy{target.close(), true};
    if (copied.error == 0) continue;
    const std::optional<qint64> free = DiskSpace::freeBytes(copies_.fd());
    if (!copied.writing) {
      failure_ = cannotRead(sources.paths[i], copied.error);
    } else if (DiskSpace::isOutOfSpace(copied.error)) {
      failure_ = (free ? DiskSpace::notEnoughSpace(copies_.path(), QStringLiteral("a private copy of the database"),
                                                   sources.needed, *free)
                       : DiskSpace::outOfSpace(copies_.path(), copied.error)) +
                 spaceAdvice();
    } else {
      failure_ = QStringLiteral("The copy in %1 could not be written: %2.")
                     .arg(copies_.path(), FileSystem::describeErrno(copied.error));
    }
    // Only the first failure is reported; the constructor then removes the half-made folder.
    return;
  }
}

PrivateDatabaseCopy::Stamp PrivateDatabaseCopy::stampOf(const struct stat& info) {
  // tv_sec 1000 with tv_nsec 5 gives 1,000,000,000,005 ns.
  return Stamp{true, info.st_dev, info.st_ino, info.st_size,
               qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

PrivateDatabaseCopy::Stamp PrivateDatabaseCopy::stampOf(const QString& path) {
  struct stat info {};
  // Follows links like the path that was opened. A missing file gives the default Stamp (exists
  // false), which matches a "-wal" that was not there when copied.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return stampOf(info);
}

bool PrivateDatabaseCopy::isCurrent() const {
  struct stat copied {};
  // The copy is looked up by name inside the open folder, never through a link.
  if (!isValid() ||
      ::fstatat(folder_.get(), QFile::encodeName(QFileInfo(path_).fileName()).constData(), &copied,
                AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  const QString sources[2] = {source_, source_ + QStringLiteral("-wal")};
  for (int i = 0; i < 2; ++i) {
    const Stamp now = stampOf(sources[i]);
    const Stamp& then = stamps_[i];
    // A replaced file has a new inode, so it is caught even when its size and time are unchanged.
    if (now.exists != then.exists || now.device != then.device || now.inode != then.inode || now.size != then.size ||
        now.modifiedNanoseconds != then.modifiedNanoseconds)
      return false;
  }
  return true;
}

bool PrivateDatabaseCopy::hasWalContent(const QString& databasePath) {
  const QFileInfo wal(databasePath + QStringLiteral("-wal"));
  // A "-wal" that is not a regular file counts as having content.
  return wal.exists() && (!wal.isFile() || wal.size() > 0);
}

bool PrivateDatabaseCopy::isCopyable(const QString& databasePath) {
  const FileDescriptor database = FileDescriptor::openForReading(databasePath);
  struct stat info {};
  if (!database.isOpen() || ::fstat(database.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // sizeof includes the terminating zero, so 16 bytes are read and compared.
  static constexpr char kHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  char header[sizeof kHeader] = {};
  if (::pread(database.get(), header, sizeof header, 0) != ssize_t(sizeof header) ||
      std::memcmp(header, kHeader, sizeof header) != 0)
    return false;
  const FileDescriptor wal = FileDescriptor::openForReading(databasePath + QStringLiteral("-wal"));
  // Only a "-wal" that is absent is accepted; any other open error refuses the copy.
  if (!wal.isOpen()) return errno == ENOENT;
  return ::fstat(wal.get(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<QString> PrivateDatabaseCopy::copiesFolder(const Options& options) {
  if (!options.cacheFolder) return std::nullopt;
  // Only builds the path; nothing is opened or made.
  return QDir(*options.cacheFolder).filePath(kCopiesName);
}

void PrivateDatabaseCopy::removeLeftovers(Leftovers which, const Options& options) {
  if (options.cacheFolder) {
    const PrivateFolder copies = openCopiesFolder(options, false);
    for (const QString& name : copies.entries()) {
      if (!name.startsWith(kFolderPrefix)) continue;
      const FileDescriptor folder = copies.openFolder(name);
      if (!folder.isOpen()) continue;  // a link or a file: none of ours
      const std::optional<ProcessOwner> owner = ownerOf(name);
      // Taken here, the lock stays held while the folder goes.
      const FileDescriptor lock(::openat(folder.get(), kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      // Own copies go only for includingOwn; the name tags are compared, which leaves out the
      // start ticks.
      const bool own =
          which == Leftovers::includingOwn && owner && owner->nameTag() == ProcessOwner::current().nameTag();
      if (own || isLeftByEndedProcess(lock.get(), owner, options.lock)) copies.remove(name);
    }
  }
  // Runs even without a cache folder.
  removeEarlierVersionsCopies();
}

}  // namespace murmela
