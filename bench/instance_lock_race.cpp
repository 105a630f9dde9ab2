// How often starts that find one dead owner's lock at the same moment, where
// flock fails, take it more than once. Each round writes the lock of a process
// that has ended, forks the starts, lets them go at once, and counts those that
// took the lock.
//
//   instance_lock_race [--starts 8] [--rounds 500] [--folder DIR]
//
// Prints the number of rounds in which no start, one, or more than one took it.

#include "common/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

using namespace murmela;

namespace {

constexpr LockCall noLocks = [](int, int) { return errno = ENOLCK, -1; };

int argument(const QStringList& arguments, const QString& name, int fallback) {
  const qsizetype at = arguments.indexOf(name);
  return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const int starts = argument(arguments, QStringLiteral("--starts"), 8);
  const int rounds = argument(arguments, QStringLiteral("--rounds"), 500);
  const qsizetype folderAt = arguments.indexOf(QStringLiteral("--folder"));
  QTemporaryDir temporary;
  const QString folder =
      folderAt >= 0 && folderAt + 1 < arguments.size() ? arguments.at(folderAt + 1) : temporary.path();
  const QString path = QDir(folder).filePath(QStringLiteral("murmela.lock"));

  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  InstanceLock::Holder dead;
  dead.owner = ProcessOwner::current();
  dead.owner.pid = ended;
  dead.owner.startTicks = 0;
  dead.hostName = QStringLiteral("here");
  const QByteArray record = InstanceLock::recordOf(dead);

  std::map<int, int> roundsWith;  // starts that took it -> rounds
  for (int round = 0; round < rounds; ++round) {
    for (const QString& left : QDir(folder).entryList({QStringLiteral("murmela.lock*")}, QDir::Files | QDir::Hidden))
      QFile::remove(QDir(folder).filePath(left));
    QFile lock(path);
    if (!lock.open(QIODevice::WriteOnly) || lock.write(record) != record.size()) return 2;
    lock.close();
    int go[2], told[2];
    if (::pipe(go) != 0 || ::pipe(told) != 0) return 2;
    std::vector<pid_t> children;
    for (int i = 0; i < starts; ++i) {
      const pid_t child = ::fork();
      if (child != 0) {
        children.push_back(child);
        continue;
      }
      char byte = 0;
      ::close(go[1]);
      if (::read(go[0], &byte, 1) != 0) ::_exit(3);  // all go when the pipe closes
      const InstanceLock taken = InstanceLock::take(path, noLocks);
      byte = taken.state() == InstanceLock::State::taken ? 'T' : '-';
      if (::write(told[1], &byte, 1) != 1) ::_exit(3);
      ::read(go[0], &byte, 1);  // held until the round ends
      ::_exit(0);
    }
    ::close(go[1]);
    int took = 0, heard = 0;
    for (char byte = 0; heard < starts && ::read(told[0], &byte, 1) == 1; ++heard) took += byte == 'T';
    for (const pid_t child : children) ::kill(child, SIGKILL), ::waitpid(child, nullptr, 0);
    ::close(go[0]), ::close(told[0]), ::close(told[1]);
    ++roundsWith[took];
  }
  std::printf("%d starts, %d rounds, flock failing ENOLCK\n", starts, rounds);
  for (const auto& [took, count] : roundsWith) std::printf("  rounds where %d took the lock: %d\n", took, count);
  return 0;
}
