#include "ScreenHarness.h"
#include "screens/intelligence/IntelligenceView.h"
#include "screens/picker/ContactPickerView.h"
#include "screens/welcome/WelcomeView.h"
#include "shell/ScreenHosts.h"
#include "support/TestRegistry.h"
#include "theme/FontRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace murmela;
using namespace murmela::test;

// Tab from a screen's arrival visits its controls as they stand on screen,
// top to bottom and left to right, and comes round to the first.
class TabOrderTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { FontRegistry::registerFonts(); }
  void tabFollowsTheScreen_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("welcome") << "welcome"
                             << QStringList{"Agree to Privacy Policy and Terms", "Privacy Policy", "Terms"};
    QTest::newRow("intelligence") << "intelligence"
                                  << QStringList{"Hybrid intelligence", "Cloud intelligence", "Back", "Continue"};
    // The list's stop is its selected row (brought out below the failed run's panel).
    QTest::newRow("picker") << "picker"
                            << QStringList{"Search contacts or handles", "Sam Rivera", "Back", "Wrap it up"};
    // The failed run's texts are stops of their own, to select and copy.
    QTest::newRow("picker, a run failed") << "failed" << QStringList{"Search contacts or handles",
                                                                     "Error",
                                                                     "Log file",
                                                                     "Copy log",
                                                                     "Dismiss",
                                                                     "Sam Rivera",
                                                                     "Back",
                                                                     "Wrap it up"};
    // Retry is drawn above the list.
    QTest::newRow("picker, a reload failed")
        << "reload failed"
        << QStringList{"Search contacts or handles", "Error", "Retry", "Sam Rivera", "Back", "Wrap it up"};
    // The chosen chat filtered out: Tab lands on the first row shown.
    QTest::newRow("picker, the chosen chat filtered out")
        << "filtered" << QStringList{"Search contacts or handles", "Ann Lee", "Back", "Wrap it up"};
  }
  void tabFollowsTheScreen() {
    QFETCH(QString, screen);
    QFETCH(QStringList, seen);
    ScreenHarness harness;
    harness.setContacts({{"sam@example.com", "Sam Rivera", 120}, {"ann@example.com", "Ann Lee", 40}});
    harness.loadContacts();
    if (screen == "failed") harness.failRun(harness.coordinator().contacts().first(), QStringLiteral("timed out"));
    if (screen == "reload failed")
      harness.coordinator().setContactLoadingError(QStringLiteral("file is not a database"));
    std::unique_ptr<QWidget> view;
    if (screen == "welcome")
      view = std::make_unique<WelcomeView>(hostsOf(harness.coordinator()));
    else if (screen == "intelligence")
      view = std::make_unique<IntelligenceView>(hostsOf(harness.coordinator()));
    else
      view = std::make_unique<ContactPickerView>(hostsOf(harness.coordinator()));
    if (auto* picker = qobject_cast<ContactPickerView*>(view.get())) {
      picker->setLogFilePath(QStringLiteral("/tmp/logs/analysis.log"));
      if (screen == "filtered") picker->setQuery(QStringLiteral("Ann"));
    }
    view->show();
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));  // the screen takes the keys as it arrives
    // What shows the focus: a painted button with the ring, or a field by its name.
    const auto ring = [] {
      QWidget* focus = QApplication::focusWidget();
      auto* host = focus ? focus->findChild<ButtonHost*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
      if (!host) return focus ? focus->accessibleName() : QString();
      const std::optional<int> id = host->focused();
      return id && host->showsFocus(*id) ? host->target(*id)->name : QString();
    };
    QStringList reached;
    if (!ring().isEmpty()) reached.append(ring());
    while (reached.size() <= seen.size()) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached.append(ring());
    }
    QCOMPARE(reached, seen + QStringList{seen.first()});
    // Shift+Tab goes the same way back.
    QStringList back{ring()};
    while (back.size() <= seen.size()) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      back.prepend(ring());
    }
    QCOMPARE(back, seen + QStringList{seen.first()});
    // A reader reading the screen meets those among its children in the same order.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view.get());
    QStringList read;
    for (int i = 0; i < face->childCount(); ++i)
      if (const QString name = face->child(i)->text(QAccessible::Name); seen.contains(name)) read.append(name);
    QStringList expected = seen;
    expected.removeIf([&read](const QString& name) { return !read.contains(name); });
    QCOMPARE(read, expected);
  }
};

MURMELA_TEST(TabOrderTest)
#include "TabOrderTest.moc"
