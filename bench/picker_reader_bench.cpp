// What the contact picker's keys cost, and what telling screen readers adds,
// beside a stock QListView over a QSortFilterProxyModel of the same rows
// with a QLineEdit filter driven by the same keys.
//
//   picker_reader_bench [--chats N[,N...]] [--other P[,P...]] [--runs R] [--rounds K]
//
// --other: the share (in percent) of chats whose name holds emoji, Chinese,
// Japanese, Arabic or Cyrillic letters, as a list kept in those scripts
// would; 0 and 90 by default. Every configuration (chats, share, side) runs
// in a process of its own, so that each side's peak memory (VmHWM) is its
// own. At each size, K rounds (3 by default) run every share in turn, the
// order of the shares swapped from round to round, and within a share the
// two sides take turns going first; each process makes R passes. Figures
// are medians over the rounds of each process's median, and "x first" sets
// ours beside ours with the first share (Latin names by default) of the
// same rounds. The machine's load is printed before and after each size.
//
// Accessibility active and an update handler that counts the events sent
// (nothing reaches the bus): under xcb with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
// on a session bus whose accessibility bus is up (Qt joins only one already
// running; a bare session starts none until asked), e.g.
//   QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 dbus-run-session -- sh -c 'dbus-send --session
//     --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress; xvfb-run -a picker_reader_bench -platform xcb'
//   (one line)
// The key script: arrival, "7" (a digit of the handle or the number of about
// a third of the chats, alike in both sets of names) and BackSpace, "z" (one
// Latin chat in twenty keeps) and BackSpace, Tab into the list, Page Down,
// End, Home, End again, then scrolled to the end "7" and BackSpace again.
// After every key the bench asks what a screen reader asks after a change
// (the child count, each shown child's role, name and state, its index and
// parent, the focus child), timed apart as "ask ms". Per key it prints the
// GUI thread's time until the event loop is idle again and the events sent.
#include "kit/access/AccessibleEvents.h"
#include "kit/controls/PlainTextField.h"
#include "screens/picker/ContactListView.h"
#include "screens/picker/ContactPickerView.h"
#include "testing/FixedPickerHost.h"
#include "testing/PickerContacts.h"
#include "testing/StockPicker.h"
#include "theme/FontRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace murmela;

namespace {

long long eventsSent = 0;
void countEvent(QAccessibleEvent*) { ++eventsSent; }

// What a reader asks of one widget after a change: its children, and of the
// list the focus child and the rows around it that show.
void askLikeAReader(QAccessibleInterface* iface, int shownRows) {
  if (!iface) return;
  const int count = iface->childCount();
  QAccessibleInterface* focus = iface->focusChild();
  int from = 0, to = count;
  if (iface->role() == QAccessible::List) {
    const int at = focus ? std::max(0, iface->indexOfChild(focus)) : 0;
    from = std::max(0, at - shownRows);
    to = std::min(count, at + shownRows);
  }
  for (int index = from; index < to; ++index) {
    QAccessibleInterface* child = iface->child(index);
    if (!child) continue;
    (void)child->role();
    (void)child->text(QAccessible::Name);
    (void)child->text(QAccessible::Description);
    (void)child->state();
    (void)child->rect();
    if (child->parent()) (void)child->parent()->indexOfChild(child);
    if (child->childCount() > 0 && child->role() != QAccessible::List && child->object() == nullptr)
      for (int inner = 0; inner < child->childCount(); ++inner) (void)child->child(inner)->text(QAccessible::Name);
  }
}

struct Step {
  const char* name;
  std::function<void()> press;
};

struct Figures {
  std::vector<double> guiMs, askMs;
  long long events = 0;
};

// One side of the comparison: a window, its keys and the widgets a reader asks about.
struct Subject {
  std::unique_ptr<QWidget> window;
  std::function<void()> build;
  std::vector<Step> keys;
  std::function<std::vector<QAccessibleInterface*>()> asked;
};

double msSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

void measure(Subject& subject, std::vector<Figures>& figures, int shownRows) {
  const auto ask = [&](Figures& into) {
    QElapsedTimer timer;
    timer.start();
    for (QAccessibleInterface* iface : subject.asked()) askLikeAReader(iface, shownRows);
    into.askMs.push_back(msSince(timer));
  };
  eventsSent = 0;
  QElapsedTimer timer;
  timer.start();
  subject.build();
  subject.window->show();
  subject.window->activateWindow();
  if (!QTest::qWaitForWindowActive(subject.window.get())) std::fprintf(stderr, "the window did not become active\n");
  settleEvents();
  figures[0].guiMs.push_back(msSince(timer));
  figures[0].events = eventsSent;
  ask(figures[0]);
  for (size_t key = 0; key < subject.keys.size(); ++key) {
    settleEvents();
    eventsSent = 0;
    timer.start();
    subject.keys[key].press();
    settleEvents();
    figures[key + 1].guiMs.push_back(msSince(timer));
    figures[key + 1].events = eventsSent;
    ask(figures[key + 1]);
  }
  subject.window.reset();
  settleEvents();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

QList<ContactSummary> shownContacts;

// The keys both sides are driven by, on their own field and list.
std::vector<Step> keyScript(const std::function<QWidget*()>& field, const std::function<QWidget*()>& list) {
  const auto type = [field](Qt::Key key) { return [field, key] { QTest::keyClick(field(), key); }; };
  const auto press = [list](Qt::Key key) { return [list, key] { QTest::keyClick(list(), key); }; };
  return {
      {"letter at top", type(Qt::Key_7)},
      {"BackSpace", type(Qt::Key_Backspace)},
      {"letter most miss", type(Qt::Key_Z)},
      {"BackSpace again", type(Qt::Key_Backspace)},
      {"Tab into list", type(Qt::Key_Tab)},
      {"Page Down", press(Qt::Key_PageDown)},
      {"End", press(Qt::Key_End)},
      {"Home", press(Qt::Key_Home)},
      {"End again", press(Qt::Key_End)},
      // Scrolled to the end, the field still takes what is typed at it.
      {"letter at end", type(Qt::Key_7)},
      {"BackSpace at end", type(Qt::Key_Backspace)},
  };
}

std::unique_ptr<Subject> picker() {
  auto subject = std::make_unique<Subject>();
  Subject& result = *subject;
  Subject* self = subject.get();
  result.build = [self] { self->window = std::make_unique<ContactPickerView>(fixedPickerHost(shownContacts)); };
  const auto view = [self] { return static_cast<ContactPickerView*>(self->window.get()); };
  result.keys = keyScript([view] { return view()->searchField(); }, [view] { return view()->listView(); });
  result.asked = [view] {
    return std::vector<QAccessibleInterface*>{QAccessible::queryAccessibleInterface(view()),
                                              QAccessible::queryAccessibleInterface(view()->listView())};
  };
  return subject;
}

std::unique_ptr<Subject> stock() {
  auto subject = std::make_unique<Subject>();
  Subject& result = *subject;
  Subject* self = subject.get();
  result.build = [self] { self->window = std::make_unique<StockPicker>(shownContacts); };
  const auto view = [self] { return static_cast<StockPicker*>(self->window.get()); };
  result.keys = keyScript([view] { return view()->field(); }, [view] { return view()->list(); });
  result.asked = [view] {
    return std::vector<QAccessibleInterface*>{QAccessible::queryAccessibleInterface(view()),
                                              QAccessible::queryAccessibleInterface(view()->list())};
  };
  return subject;
}

// The process's peak resident memory, in MB.
double peakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0.0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0.0;
}

QString loadAverage() {
  QFile load(QStringLiteral("/proc/loadavg"));
  if (!load.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  const QList<QByteArray> parts = load.readAll().split(' ');
  return QString::fromLatin1(parts.mid(0, 3).join(' '));
}

QString argument(const QStringList& arguments, const QString& name, const QString& fallback) {
  const qsizetype at = arguments.indexOf(name);
  return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

QList<int> numbers(const QString& list) {
  QList<int> result;
  for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) result.append(item.toInt());
  return result;
}

// One side, one configuration: prints "key <name>\t<gui ms>\t<ask ms>\t<events>"
// per key and "peak <MB>".
int runChild(const QStringList& arguments) {
  FontRegistry::registerFonts();
  const bool ours = argument(arguments, QStringLiteral("--child"), {}) == QLatin1String("ours");
  const int size = argument(arguments, QStringLiteral("--chats"), QStringLiteral("2000")).toInt();
  const int other = argument(arguments, QStringLiteral("--other"), QStringLiteral("0")).toInt();
  const int runs = std::max(1, argument(arguments, QStringLiteral("--runs"), QStringLiteral("3")).toInt());

  // Counted behind the kit's routing, which puts itself in front and passes every event on.
  QAccessible::installUpdateHandler(countEvent);
  // The bridge to a screen reader's bus comes up from the event loop.
  for (QElapsedTimer waited; !QAccessible::isActive() && (!waited.isValid() || waited.elapsed() < 500);) {
    if (!waited.isValid()) waited.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Qt's item views and fields tell only an active platform accessibility;
  // without one (offscreen) only the kit's events are counted, through its sink.
  if (!QAccessible::isActive()) setAccessibleEventSink(countEvent);

  shownContacts = pickerContacts(size, other);
  const std::unique_ptr<Subject> subject = ours ? picker() : stock();
  std::vector<Figures> figures(subject->keys.size() + 1);
  for (int run = 0; run < runs; ++run) measure(*subject, figures, /*shownRows=*/12);
  for (size_t key = 0; key < figures.size(); ++key)
    std::printf("key %s\t%.3f\t%.3f\t%lld\n", key == 0 ? "arrival" : subject->keys[key - 1].name,
                median(figures[key].guiMs), median(figures[key].askMs), figures[key].events);
  std::printf("peak %.1f\n", peakMegabytes());
  std::printf("active %d\n", QAccessible::isActive() ? 1 : 0);
  return 0;
}

struct ChildFigures {
  std::vector<std::string> keys;
  std::map<std::string, std::vector<double>> guiMs, askMs;
  std::map<std::string, long long> events;
  std::vector<double> peak;
  bool active = false;
};

bool runSide(const QString& side, int size, int other, int runs, ChildFigures& into) {
  QStringList arguments{QStringLiteral("--child"), side,
                        QStringLiteral("--chats"), QString::number(size),
                        QStringLiteral("--other"), QString::number(other),
                        QStringLiteral("--runs"),  QString::number(runs)};
  // The platform the parent was given goes to every child.
  if (const QString platform = argument(QCoreApplication::arguments(), QStringLiteral("-platform"), {});
      !platform.isEmpty())
    arguments << QStringLiteral("-platform") << platform;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), arguments);
  if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
    std::fprintf(stderr, "the %s side failed at %d chats\n", qPrintable(side), size);
    return false;
  }
  const bool first = into.keys.empty();
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    if (line.startsWith("key ")) {
      const QList<QByteArray> fields = line.mid(4).split('\t');
      if (fields.size() < 4) continue;
      const std::string key = fields[0].toStdString();
      if (first) into.keys.push_back(key);
      into.guiMs[key].push_back(fields[1].toDouble());
      into.askMs[key].push_back(fields[2].toDouble());
      into.events[key] = fields[3].toLongLong();
    } else if (line.startsWith("peak ")) {
      into.peak.push_back(line.mid(5).toDouble());
    } else if (line.startsWith("active ")) {
      into.active = line.mid(7).toInt() == 1;
    }
  }
  return true;
}

// One share of other-script names at one size: both sides' figures.
struct Configuration {
  int share = 0;
  ChildFigures ours, theirs;
};

int runParent(const QStringList& arguments) {
  const QList<int> sizes = numbers(argument(arguments, QStringLiteral("--chats"), QStringLiteral("2000,20000")));
  const QList<int> shares = numbers(argument(arguments, QStringLiteral("--other"), QStringLiteral("0,90")));
  const int runs = std::max(1, argument(arguments, QStringLiteral("--runs"), QStringLiteral("3")).toInt());
  const int rounds = std::max(1, argument(arguments, QStringLiteral("--rounds"), QStringLiteral("3")).toInt());

  bool warned = false;
  std::printf("%-6s %-6s %-17s | %8s %8s %7s %8s | %8s %8s %7s %8s | %6s %7s\n", "chats", "other", "key", "ours ms",
              "ask ms", "events", "peak MB", "stock ms", "ask ms", "events", "peak MB", "ratio", "x first");
  for (const int size : sizes) {
    const QString loadBefore = loadAverage();
    std::vector<Configuration> configurations;
    for (const int share : shares) configurations.push_back({share, {}, {}});
    for (int round = 0; round < rounds; ++round) {
      // Every share runs in every round, and the shares take turns going
      // first; within a share the two sides take turns going first.
      for (size_t i = 0; i < configurations.size(); ++i) {
        Configuration& c = configurations[round % 2 == 0 ? i : configurations.size() - 1 - i];
        const bool oursFirst = (round + static_cast<int>(i)) % 2 == 0;
        const bool ok = oursFirst ? runSide(QStringLiteral("ours"), size, c.share, runs, c.ours) &&
                                        runSide(QStringLiteral("stock"), size, c.share, runs, c.theirs)
                                  : runSide(QStringLiteral("stock"), size, c.share, runs, c.theirs) &&
                                        runSide(QStringLiteral("ours"), size, c.share, runs, c.ours);
        if (!ok) return 1;
      }
    }
    if (!warned && !configurations.front().ours.active) {
      std::printf(
          "(no platform accessibility: stock events are not counted; run under xcb with "
          "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on a session bus for them)\n");
      warned = true;
    }
    // "x first": our median over the first share's (Latin names by default), of the same rounds.
    const ChildFigures& first = configurations.front().ours;
    for (const Configuration& c : configurations) {
      for (const std::string& key : c.ours.keys) {
        const double mine = median(c.ours.guiMs.at(key));
        const double stockMs = median(c.theirs.guiMs.at(key));
        const auto base = first.guiMs.find(key);
        const double baseMs = base == first.guiMs.end() ? 0.0 : median(base->second);
        std::printf("%-6d %-6d %-17s | %8.2f %8.2f %7lld %8.1f | %8.2f %8.2f %7lld %8.1f | %6.2f %7.2f\n", size,
                    c.share, key.c_str(), mine, median(c.ours.askMs.at(key)), c.ours.events.at(key),
                    median(c.ours.peak), stockMs, median(c.theirs.askMs.at(key)), c.theirs.events.at(key),
                    median(c.theirs.peak), stockMs > 0.0 ? mine / stockMs : 0.0, baseMs > 0.0 ? mine / baseMs : 0.0);
      }
    }
    std::printf("# load %s -> %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  bool child = false;
  for (int i = 1; i < argc; ++i) child = child || std::string_view(argv[i]) == "--child";
  if (!child) {
    QCoreApplication app(argc, argv);
    return runParent(QCoreApplication::arguments());
  }
  QApplication app(argc, argv);
  return runChild(QCoreApplication::arguments());
}
