/*
 * Keeps one running copy per application folder. claim() makes the folder and takes a file lock in
 * it. The first instance then listens on a local socket, and a later launch connects to that
 * socket to ask the running one to come forward. The socket path is derived from the folder, so
 * every launch for the same folder meets at the same socket. The server answers each "activate"
 * line by emitting activationRequested and replying "activated". The asking side waits at most
 * kAnswerWaitMs in total, and the Claim it returns tells the caller whether to run or end.
 */
#include "shell/SingleInstance.h"

#include "common/AnalysisLogger.h"
#include "common/AppPaths.h"
#include "common/FileSystem.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace murmela {
namespace {

// Both messages end in a newline because each side reads exactly one line, waiting until
// canReadLine.
const QByteArray kActivate = "activate\n";
const QByteArray kActivated = "activated\n";
// A first instance takes the lock a moment before it listens; a later launch
// waits this long for it.
constexpr int kAnswerWaitMs = 5000;

// In the user's runtime folder, named after the application folder it guards.
QString socketPathFor(const QString& appFolder) {
  // The socket is named "murmela-" plus the first 16 hex digits of the SHA-256 of the encoded
  // folder path. It lives in the runtime folder, or in the temp folder when no runtime folder is
  // given. The name stays the same length however long the folder path is.
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(appFolder), QCryptographicHash::Sha256);
  return QDir(runtime).filePath(QStringLiteral("murmela-") + QString::fromLatin1(digest.toHex().left(16)));
}

}  // namespace

SingleInstance::SingleInstance(LockCall lock) : lockCall_(lock) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
  const std::optional<QString> folder = AppPaths::appFolder();
  if (!folder) {
    AnalysisLogger::log(
        QStringLiteral("SingleInstance: no application folder; Murmela runs without the guard that "
                       "refuses a second start."));
    return Claim::unguarded;
  }
  const QString lockPath = QDir(*folder).filePath(QStringLiteral("murmela.lock"));
  QString failure;
  // The else-if takes the lock only once the folder exists. A folder failure or a failed lock both
  // become one failure text, and either way the start runs unguarded.
  if (const std::error_code made = FileSystem::createPrivateFolders(*folder))
    failure = FileSystem::describe(made);
  else if ((lock_ = InstanceLock::take(lockPath, lockCall_)).state() == InstanceLock::State::failed)
    failure = FileSystem::describeErrno(lock_.error());
  if (!failure.isEmpty()) {
    AnalysisLogger::log(QStringLiteral("SingleInstance: the lock %1 could not be made: %2. Murmela runs without the "
                                       "guard that refuses a second start.")
                            .arg(lockPath, failure));
    return Claim::unguarded;
  }
  const QString socketPath = socketPathFor(*folder);
  switch (lock_.state()) {
    case InstanceLock::State::taken:
      listen(socketPath);
      return Claim::first;
    case InstanceLock::State::failed:
      return Claim::unguarded;
    // Offers to hand over only when the holder record says the same machine. Otherwise the start
    // is refused without asking.
    case InstanceLock::State::heldElsewhere: {
      // Another pid namespace of this machine may share the runtime folder.
      const std::optional<InstanceLock::Holder>& holder = lock_.holder();
      const bool thisMachine = holder && holder->owner.onMachineOf();
      return thisMachine && askToActivate(socketPath) ? Claim::handedOver : Claim::heldElsewhere;
    }
    case InstanceLock::State::heldHere:
      break;
  }
  // heldHere reaches this line. If no "activated" answer arrives before the deadline, the result
  // is unanswered.
  return askToActivate(socketPath) ? Claim::handedOver : Claim::unanswered;
}

void SingleInstance::listen(const QString& socketPath) {
  // The lock is ours: a socket left by an instance that ended is stale.
  QLocalServer::removeServer(socketPath);
  // The server is parented to this object, so it is destroyed together with the SingleInstance.
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // When listening fails, no server answers, so a later launch's request gets no reply before its
  // deadline.
  if (!server_->listen(socketPath)) return;
  connect(server_, &QLocalServer::newConnection, this, [this] {
    // Drains every pending connection, because one newConnection signal can stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      // Each socket deletes itself once disconnected, so finished connections do not pile up.
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // A partial line waits for the next readyRead.
        if (!socket->canReadLine()) return;
        // Any other line gets no reply; the connection is closed either way.
        if (socket->readLine() == kActivate) {
          emit activationRequested();
          socket->write(kActivated);
        }
        socket->disconnectFromServer();
      });
    }
  });
}

bool SingleInstance::askToActivate(const QString& socketPath) const {
  // Retries connecting every 100 ms until the deadline, which covers the gap between the running
  // instance taking the lock and starting to listen. Each wait uses the remaining time, so all
  // waits together stay within kAnswerWaitMs.
  const QDeadlineTimer deadline(kAnswerWaitMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      QThread::msleep(100);
      continue;
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    while (!socket.canReadLine() && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    }
    // After the first successful connection there is no retry: a missing or different answer
    // returns false.
    return socket.canReadLine() && socket.readLine() == kActivated;
  }
  return false;
}

QString SingleInstance::handOverNote(const QStringList& arguments) {
  // Empty arguments give an empty note. For {"--foo","bar"} the fixed text ends in "--foo bar".
  if (arguments.isEmpty()) return {};
  return QStringLiteral(
             "Murmela is already running; its window was brought to the front. These launch arguments only "
             "take effect when Murmela starts and were not applied: ") +
         arguments.join(QLatin1Char(' '));
}

}  // namespace murmela
