// The main of every test executable: runs each registered test class in turn.
// "-class Name" runs that class (given again, those classes); "-order reverse"
// runs the classes last to first, "-order shuffle:N" in an order drawn from
// the seed N, so that a class that leans on another's leftovers shows. Other
// arguments go to Qt Test unchanged.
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
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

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

// Qt Test sets up a crash handler of its own in every qExec, over whatever
// action the process had, and hands a signal it has said back to that action.
// Class after class in one process, that goes wrong twice: the handler a
// class left behind becomes the action to hand back to (a crash re-raises
// into it without end), and a signal the process ignores is said all the
// same: Qt ignores SIGPIPE once it has used a socket, and a stand-in
// server's write to a client that had gone printed "Received signal 13
// (SIGPIPE)" in a run that passed. The classes run without Qt Test's handler
// (-nocrashhandler); this one, set up once for the process, says a crash
// once, with the test function it came in, and ends the process by the
// signal's default action. A signal the process ignores or handles itself
// (a sanitizer's) is left to it.
namespace crash {

constexpr std::array kSignals{SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGILL, SIGBUS, SIGFPE, SIGSEGV, SIGPIPE, SIGTERM};
const char* runningClass = nullptr;

void write(const char* text) {
  if (text) (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

// Says the signal (only what is safe in a handler: write(2)), then raises it
// again: the action is the default one by now, and ends the process once
// the handler returns.
void say(int signal) {
  const char number[] = {char('0' + signal / 10), char('0' + signal % 10), '\0'};  // signals are below 65
  write("Received signal ");
  write(number + (signal < 10 ? 1 : 0));
  write(" (SIG");
  write(sigabbrev_np(signal));
  write(")");
  if (runningClass && QTest::currentTestFunction()) {
    write(" in ");
    write(runningClass);
    write("::");
    write(QTest::currentTestFunction());
    write("()");
  }
  write("\n");
  ::raise(signal);
}

void setUp() {
  static char stack[64 * 1024];  // a stack overflow still gets said
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  ::sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_handler = say;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_DFL &&
        (before.sa_flags & SA_SIGINFO) == 0)
      ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace crash

// Takes every "name value" pair out of the arguments and returns the values.
QStringList takeOption(QStringList& arguments, const QString& name) {
  QStringList values;
  for (qsizetype at = arguments.indexOf(name); at >= 0 && at + 1 < arguments.size(); at = arguments.indexOf(name)) {
    values.append(arguments.at(at + 1));
    arguments.remove(at, 2);
  }
  return values;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<QTemporaryDir> home = homeOfItsOwn();
  TestApplication app(argc, argv);
  QStringList arguments = app.arguments();
  const QStringList only = takeOption(arguments, QStringLiteral("-class"));
  const QStringList order = takeOption(arguments, QStringLiteral("-order"));
  std::vector<const murmela::test::RegisteredTest*> classes;
  for (const auto& registered : murmela::test::registeredTests())
    if (only.isEmpty() || only.contains(QLatin1String(registered.name))) classes.push_back(&registered);
  if (!order.isEmpty() && order.last() == QLatin1String("reverse")) {
    std::reverse(classes.begin(), classes.end());
  } else if (!order.isEmpty() && order.last().startsWith(QLatin1String("shuffle:"))) {
    std::mt19937 random(order.last().mid(8).toUInt());
    std::shuffle(classes.begin(), classes.end(), random);
  } else if (!order.isEmpty()) {
    std::fprintf(stderr, "unknown order \"%s\": reverse or shuffle:N\n", qPrintable(order.last()));
    return 2;
  }
  crash::setUp();
  arguments.append(QStringLiteral("-nocrashhandler"));
  int failures = 0;
  for (const murmela::test::RegisteredTest* registered : classes) {
    std::unique_ptr<QObject> test = registered->make();
    crash::runningClass = registered->name;
    failures += QTest::qExec(test.get(), arguments);
  }
  return failures == 0 ? 0 : 1;
}
