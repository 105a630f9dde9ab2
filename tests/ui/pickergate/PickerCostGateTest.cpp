// What the contact picker's keys cost the user, whatever makes them cost:
// the real picker, offscreen, driven key by key at 20,000 chats with 90 % of
// the names in other scripts, beside the same keys with Latin names, beside
// 2,000 chats, and beside Qt's own list of the same chats, in alternated
// rounds of one process. It compares medians, never a time against a clock:
// work that grows with the rows in other scripts, with the rows a key does
// not touch, or with every row where Qt's list does little, trips it however
// it is done.
#include "kit/controls/PlainTextField.h"
#include "screens/picker/ContactListView.h"
#include "screens/picker/ContactPickerView.h"
#include "support/TestRegistry.h"
#include "testing/FixedPickerHost.h"
#include "testing/PickerContacts.h"
#include "testing/StockPicker.h"
#include "theme/FontRegistry.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace murmela;

namespace {

constexpr int kRounds = 7;            // measured, after one that warms the fonts and caches
constexpr int kRepeats = 4;           // presses of a cheap key per round
constexpr qint64 kBudgetMs = 60'000;  // no round begins after this
constexpr double kScriptBound = 3.0;
constexpr double kSizeBound = 2.0;
constexpr double kStockBound = 5.0;

// A shown list of chats: the field typed into, the list the keys move in, and its window.
struct Shown {
  QWidget* field = nullptr;
  QWidget* list = nullptr;
  std::unique_ptr<QWidget> window;  // last: made from the view after the other two are read
};
using Show = std::function<Shown(const QList<ContactSummary>&)>;

Shown showPicker(const QList<ContactSummary>& contacts) {
  auto view = std::make_unique<ContactPickerView>(fixedPickerHost(contacts));
  return {view->searchField(), view->listView(), std::move(view)};
}

Shown showStock(const QList<ContactSummary>& contacts) {
  auto view = std::make_unique<StockPicker>(contacts);
  return {view->field(), view->list(), std::move(view)};
}

// One list shown one way, and what each key cost on it.
struct Subject {
  Subject(int chats, int otherPercent, Show how)
      : contacts(pickerContacts(chats, otherPercent)), show(std::move(how)) {}
  QList<ContactSummary> contacts;
  Show show;
  std::map<QString, std::vector<double>> milliseconds;  // by key
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// One round: every list shown, then every key pressed on each list in turn
// (so that what else the machine does meets all of them alike), each timed
// until the event loop is idle again, what it laid out and painted included.
void runRound(const std::vector<Subject*>& subjects, bool record) {
  QElapsedTimer clock;
  std::vector<Shown> shown(subjects.size());
  const auto each = [&](const QString& key, const std::function<void(Shown&, Subject&)>& act) {
    for (size_t i = 0; i < subjects.size(); ++i) {
      settleEvents();
      clock.start();
      act(shown[i], *subjects[i]);
      settleEvents();
      if (record) subjects[i]->milliseconds[key].push_back(double(clock.nsecsElapsed()) / 1e6);
    }
  };
  each(QStringLiteral("arrival"), [](Shown& into, Subject& subject) {
    into = subject.show(subject.contacts);
    into.window->show();
  });
  // A digit of the handles and the names: about as many chats keep it in either list.
  each(QStringLiteral("letter"), [](Shown& at, Subject&) { QTest::keyClick(at.field, Qt::Key_7); });
  each(QStringLiteral("BackSpace"), [](Shown& at, Subject&) { QTest::keyClick(at.field, Qt::Key_Backspace); });
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    each(QStringLiteral("Down"), [](Shown& at, Subject&) { QTest::keyClick(at.list, Qt::Key_Down); });
    each(QStringLiteral("Page Down"), [](Shown& at, Subject&) { QTest::keyClick(at.list, Qt::Key_PageDown); });
  }
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    each(QStringLiteral("End"), [](Shown& at, Subject&) { QTest::keyClick(at.list, Qt::Key_End); });
    each(QStringLiteral("Home"), [](Shown& at, Subject&) { QTest::keyClick(at.list, Qt::Key_Home); });
    each(QStringLiteral("paint"), [](Shown& at, Subject&) { at.window->repaint(); });
  }
  shown.clear();
  settleEvents();
}

// Prints one comparison as a table and returns the keys past its bound.
QStringList compare(const char* title, const char* baseName, const char* otherName, const Subject& base,
                    const Subject& other, const QStringList& keys, double bound) {
  std::printf("%s\n  %-10s %12s %12s %7s %6s\n", title, "key", baseName, otherName, "ratio", "bound");
  QStringList past;
  for (const QString& key : keys) {
    const double from = median(base.milliseconds.at(key));
    const double to = median(other.milliseconds.at(key));
    const double ratio = from > 0.0 ? to / from : 0.0;
    const bool over = ratio > bound;
    std::printf("  %-10s %9.3f ms %9.3f ms %6.2fx %5.1fx%s\n", qPrintable(key), from, to, ratio, bound,
                over ? "  PAST THE BOUND" : "");
    if (over) past.append(QStringLiteral("%1 %2x (%3)").arg(key).arg(ratio, 0, 'f', 2).arg(QLatin1String(title)));
  }
  std::fflush(stdout);
  return past;
}

}  // namespace

class PickerCostGateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { FontRegistry::registerFonts(); }

  // Any key with names in other scripts costs at most three times the same
  // key with Latin names; a key that meets only the rows in view (Down, Page
  // Down, End, Home, a paint) at 20,000 chats at most twice what it costs at
  // 2,000; and a key that meets every chat (the arrival, a letter,
  // BackSpace) at most five times what it costs Qt's own list.
  void keysCostAlikeInEveryScriptAndSize() {
    Subject latin(20'000, 0, showPicker);
    Subject other(20'000, 90, showPicker);
    Subject small(2'000, 90, showPicker);
    Subject stock(20'000, 90, showStock);
    std::vector<Subject*> subjects{&latin, &other, &small, &stock};
    QElapsedTimer spent;
    spent.start();
    runRound(subjects, false);
    // The lists take turns in one order, then in the other. A picker that
    // freezes is measured by fewer rounds, so that its table still comes
    // within the test's time.
    int rounds = 0;
    for (; rounds < kRounds && (rounds == 0 || spent.elapsed() < kBudgetMs); ++rounds) {
      runRound(subjects, true);
      std::reverse(subjects.begin(), subjects.end());
    }

    std::printf("medians of %d rounds, the lists taking turns at each key (%d presses a round of a cheap key)\n",
                rounds, kRepeats);
    const QStringList everyChat{"arrival", "letter", "BackSpace"}, inView{"Down", "Page Down", "End", "Home", "paint"};
    QStringList past = compare("20,000 chats: 90 % other scripts against Latin names", "Latin", "other", latin, other,
                               everyChat + inView, kScriptBound);
    past +=
        compare("90 % other scripts: 20,000 chats against 2,000", "2,000", "20,000", small, other, inView, kSizeBound);
    past += compare("20,000 chats, 90 % other scripts: the picker against Qt's list", "Qt's list", "picker", stock,
                    other, everyChat, kStockBound);
    QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral("; "))));
  }
};

MURMELA_TEST(PickerCostGateTest)
#include "PickerCostGateTest.moc"
