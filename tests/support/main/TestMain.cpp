// The main of every test executable: runs each registered test class in turn.
// "-class Name" runs one class; other arguments go to Qt Test unchanged.
#include "support/TestRegistry.h"

#if defined(MURMELA_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(MURMELA_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// CTest gives every test executable a home and XDG folders of its own in the
// build tree. Run by hand, a test gets them here, in a temporary folder, so
// that nothing it writes (copies of a database, settings, logs, reports)
// reaches the user's own cache, data or config folders.
std::optional<QTemporaryDir> homeOfItsOwn() {
  const QByteArray tree = qgetenv("MURMELA_TEST_BINARY_DIR");
  if (!tree.isEmpty() && qgetenv("HOME").startsWith(tree + "/test-home/")) return std::nullopt;
  std::optional<QTemporaryDir> home(std::in_place);
  const QByteArray root = QFile::encodeName(home->path());
  ::setenv("HOME", root.constData(), 1);
  for (const char* name : {"data", "config", "cache", "runtime"}) {
    const QByteArray folder = root + '/' + name;
    ::mkdir(folder.constData(), 0700);
    const QByteArray variable =
        std::strcmp(name, "runtime") == 0 ? "XDG_RUNTIME_DIR" : "XDG_" + QByteArray(name).toUpper() + "_HOME";
    ::setenv(variable.constData(), folder.constData(), 1);
  }
  return home;
}

// Qt Test sets up its crash handler anew in every qExec and, when the run
// ends, leaves it in place where the action before was the default one
// (Qt 6.4). The next qExec keeps that handler as the action to go back to,
// so a crash in any class but the first re-raises its signal into the same
// handler without end: "Received signal 6 (SIGABRT)" over and over until a
// time-out kills the process. After each class, this puts the default action
// back where the class's run left Qt Test's one-shot handler in its place;
// other actions set meanwhile stay (Qt ignores SIGPIPE once it has used a
// socket).
class CrashHandlerScope {
 public:
  CrashHandlerScope() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      wasDefault_[i] = ::sigaction(kSignals[i], nullptr, &before_[i]) == 0 && before_[i].sa_handler == SIG_DFL &&
                       (before_[i].sa_flags & SA_SIGINFO) == 0;
  }
  ~CrashHandlerScope() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction now {};
      if (!wasDefault_[i] || ::sigaction(kSignals[i], nullptr, &now) != 0) continue;
      if ((now.sa_flags & SA_SIGINFO) != 0 && (now.sa_flags & SA_RESETHAND) != 0)
        ::sigaction(kSignals[i], &before_[i], nullptr);
    }
  }
  CrashHandlerScope(const CrashHandlerScope&) = delete;
  CrashHandlerScope& operator=(const CrashHandlerScope&) = delete;

 private:
  // The signals Qt Test's handler takes.
  static constexpr std::array kSignals{SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGILL,
                                       SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM};
  std::array<struct sigaction, kSignals.size()> before_{};
  std::array<bool, kSignals.size()> wasDefault_{};
};

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<QTemporaryDir> home = homeOfItsOwn();
  TestApplication app(argc, argv);
  QStringList arguments = app.arguments();
  QString only;
  const qsizetype classFlag = arguments.indexOf(QStringLiteral("-class"));
  if (classFlag >= 0 && classFlag + 1 < arguments.size()) {
    only = arguments.at(classFlag + 1);
    arguments.remove(classFlag, 2);
  }
  int failures = 0;
  for (const auto& registered : murmela::test::registeredTests()) {
    if (!only.isEmpty() && only != QLatin1String(registered.name)) continue;
    std::unique_ptr<QObject> test = registered.make();
    const CrashHandlerScope crashHandler;
    failures += QTest::qExec(test.get(), arguments);
  }
  return failures == 0 ? 0 : 1;
}
