// How often starts that find one dead owner's lock at the same moment, where
// flock fails, take it more than once: each round writes the lock of a process
// that has ended, forks the starts, lets them go at once, and counts those that
// took the lock.
//
//   instance_lock_race [--starts 8] [--rounds 500]
//
// Prints the number of rounds in which no start, one, or more than one took it.

#include "support/DeadLockRace.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace murmela;

namespace {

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
  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("murmela.lock"));
  const QByteArray dead = deadOwnersLock();
  std::map<int, int> roundsWith;  // starts that took it -> rounds
  for (int round = 0; round < rounds; ++round) ++roundsWith[startsThatTookDeadLock(path, dead, starts)];
  std::printf("%d starts, %d rounds, flock failing ENOLCK\n", starts, rounds);
  for (const auto& [took, count] : roundsWith) std::printf("  rounds where %d took the lock: %d\n", took, count);
  return 0;
}
