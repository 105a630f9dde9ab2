// The hybrid setup screen and its error sheet on a real coordinator: what the
// screen shows of the setup, where it puts it, which button goes on, and
// what every button and every way of closing the sheet asks of the coordinator.
#include "ScreenHarness.h"

#include "kit/controls/SelectableText.h"
#include "privacy/PrivacyFilterSetup.h"
#include "screens/hybridsetup/HybridPrivacySetupView.h"
#include "sheets/HybridSetupErrorSheet.h"
#include "shell/ScreenHosts.h"
#include "support/TestRegistry.h"
#include "testing/PaintCount.h"
#include "testing/PaintRecorder.h"
#include "theme/FontRegistry.h"
#include "theme/MurmelaTheme.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace murmela;
using namespace murmela::test;

namespace {

using State = PrivacyFilterSubStep::State;
using Kind = PrivacyFilterPhase::Kind;

const PrivacySetupSnapshot kRunning = PrivacySetupSnapshot::at(
    {Kind::installingRuntime, {}}, 0.46, {State::done, State::active}, QStringLiteral("412 MB of 1.4 GB"), 84.0);
const PrivacySetupSnapshot kReady =
    PrivacySetupSnapshot::at({Kind::ready, {}}, 1.0, {State::done, State::done, State::done});

// Paints the screen once into the recorder. The painter ends when the function returns, so callers
// read a finished recording.
void paintInto(PaintRecorder& recorder, const HybridPrivacySetupView& view) {
  QPainter painter(&recorder);
  view.paintScreen(painter);
}

// The opacity the text of a row label was painted at.
qreal opacityOf(const PaintRecorder& recorder, const QString& text) {
  // Gives -1 when the text was never painted, so a missing label fails any compare against a real
  // opacity.
  const std::optional<PaintRecord> record = recorder.firstText(text);
  return record ? record->opacity : -1.0;
}

}  // namespace

// Qt Test runs each private slot as a test function. A slot with a _data twin runs once per row
// that the twin adds.
class HybridSetupViewTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before every other slot, so the app's fonts are registered before any view lays out
  // or paints text.
  void initTestCase() {
    prepareAppTests();
    FontRegistry::registerFonts();
  }

  // Every state keeps every block at its place from the top.
  void blocksKeepTheirPlaces_data() {
    QTest::addColumn<PrivacySetupSnapshot>("setup");
    QTest::addColumn<bool>("error");
    QTest::newRow("idle") << PrivacySetupSnapshot{} << false;
    QTest::newRow("running with a detail and an estimate") << kRunning << false;
    QTest::newRow("ready") << kReady << false;
    // The same 900-character text is both the failure reason and the row detail. This is the
    // longest case for the two-line cut checked below, and its error flag also puts a coordinator
    // error on top.
    QTest::newRow("failed with a long message")
        << PrivacySetupSnapshot::at(PrivacyFilterPhase::failed(QString(900, QLatin1Char('x'))), 0.9,
                                    {State::done, State::done, State::active}, QString(900, QLatin1Char('x')))
        << true;
  }
  void blocksKeepTheirPlaces() {
    QFETCH(PrivacySetupSnapshot, setup);
    QFETCH(bool, error);
    ScreenHarness harness;
    PrivacySetupStatus status(setup);
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    // The error is set after the view is built, so the layout must pick up a coordinator error
    // that arrives later.
    if (error) harness.coordinator().setHybridSetupError(QStringLiteral("failed"));
    const HybridPrivacySetupView::Layout layout = view.layout();
    // These fixed tops must hold in every row. The idle, running, ready and failed states, with or
    // without the sheet, never move a block vertically.
    QCOMPARE(layout.eyebrow.top(), 100.0);
    QCOMPARE(layout.title.top(), 134.0);
    QCOMPARE(layout.progressBlock.top(), 320.0);
    QCOMPARE(layout.progressBlock.left(), 32.0);
    QCOMPARE(layout.progressBlock.width(), 326.0);
    QCOMPARE(layout.rows.size(), 3);
    QCOMPARE(layout.rows.first().frame.top(), 426.0);
    QCOMPARE(layout.footnoteRect.top(), 644.0);
    QCOMPARE(layout.back.center().y(), layout.forward.center().y());
    QCOMPARE(std::min(layout.back.top(), layout.forward.top()), 706.0);
    // The back button's left edge (28) and the forward button's right edge (362) are symmetric
    // about x = 195. The progress block, from 32 to 358, is symmetric about the same line.
    QCOMPARE(layout.back.left(), 28.0);
    QCOMPARE(layout.forward.right(), 362.0);
    // A long detail is cut to two lines and leaves the checklist above the footnote.
    for (const HybridPrivacySetupView::Row& row : layout.rows) QVERIFY(row.detail.lines.size() <= 2);
    QVERIFY(layout.rows.last().frame.bottom() < layout.footnoteRect.top());
  }

  void progressHeaderAndBar_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<double>("filled");  // share of the bar
    QTest::newRow("none") << 0.0 << "0" << 0.0;
    // 0.999 shows "99", not "100", so the whole percent is cut rather than rounded. The bar still
    // fills 99.9 percent of its track.
    QTest::newRow("almost") << 0.999 << "99" << 0.999;
    QTest::newRow("full") << 1.0 << "100" << 1.0;
    // The header shows the raw value even past full, while the fill is held to the track. At 1.7
    // the text reads "170" but the fill width equals the bar width.
    QTest::newRow("past full: the bar stays in its track") << 1.7 << "170" << 1.0;
    // A negative reading also reaches the header as "-20", while the fill is held at zero width.
    QTest::newRow("below none") << -0.2 << "-20" << 0.0;
    // NaN shows "0" and an empty bar, the same as no progress.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0" << 0.0;
  }
  void progressHeaderAndBar() {
    QFETCH(double, progress);
    QFETCH(double, filled);
    ScreenHarness harness;
    PrivacySetupStatus status(
        PrivacySetupSnapshot::at({Kind::installingRuntime, {}}, progress, {State::done, State::active}));
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    const HybridPrivacySetupView::Layout layout = view.layout();
    QTEST(layout.percent.shownText(), "percent");
    // The compare is exact: the fill width must be the bar width times the share, with no
    // rounding.
    QCOMPARE(layout.barFill.width(), layout.bar.width() * filled);
    // The number ends before the percent sign begins, and the sign sits flush with the progress
    // block's right edge.
    QVERIFY(layout.percentRect.right() <= layout.percentSignRect.left());
    QCOMPARE(layout.percentSignRect.right(), layout.progressBlock.right());
  }

  // The three looks of a checklist row: done and running at full strength,
  // pending faded; the mark of each.
  void checklistRowLooks() {
    ScreenHarness harness;
    // kRunning has two step states for three rows, so the third row is pending.
    PrivacySetupStatus status(kRunning);
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    PaintRecorder recorder;
    paintInto(recorder, view);
    QCOMPARE(opacityOf(recorder, QStringLiteral("Checking Apple Silicon")), 1.0);
    QCOMPARE(opacityOf(recorder, QStringLiteral("Installing Murmela privacy filter")), 1.0);
    // Only the pending third row is faded, to 0.55, the same opacity a disabled button label gets
    // below.
    QCOMPARE(opacityOf(recorder, QStringLiteral("Testing privacy filter")), 0.55);
    // The row detail "412 MB of 1.4 GB" is painted in capitals.
    QCOMPARE(opacityOf(recorder, QStringLiteral("412 MB OF 1.4 GB")), 1.0);
    const HybridPrivacySetupView::Layout layout = view.layout();
    // Counts the records whose bounds have their centre inside the given frame. This ties a
    // colored fill to one row's indicator.
    const auto inside = [](const QList<PaintRecord>& records, const QRectF& frame) {
      return std::count_if(records.begin(), records.end(),
                           [&](const PaintRecord& record) { return frame.contains(record.bounds.center()); });
    };
    // The done row's disc and the running row's dot.
    QCOMPARE(inside(recorder.filledWith(MurmelaTheme::sageDeep), layout.rows[0].indicator), 1);
    QCOMPARE(inside(recorder.filledWith(MurmelaTheme::rose), layout.rows[1].indicator), 1);
    // The pending row gets no dot, so the running color appears in exactly one indicator.
    QCOMPARE(inside(recorder.filledWith(MurmelaTheme::rose), layout.rows[2].indicator), 0);
  }

  void forwardButtonAndFootnote_data() {
    QTest::addColumn<PrivacySetupSnapshot>("setup");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("footnote");
    // The calm footnote ends with a space, and the compare includes it.
    const QString calm = QStringLiteral("no rush \u2014 feel free to grab some tea ;) ");
    const QString trouble = QStringLiteral("setup needs a second look");
    QTest::newRow("running") << kRunning << false << int(HybridForwardButton::continueDisabled) << false << calm;
    QTest::newRow("ready") << kReady << false << int(HybridForwardButton::continueEnabled) << true << calm;
    // A failed phase alone keeps the calm footnote and a disabled Continue. Only an error reported
    // to the coordinator turns the button into the raw-cloud choice.
    QTest::newRow("failed, not reported")
        << PrivacySetupSnapshot::at(PrivacyFilterPhase::failed(QStringLiteral("x")), 0.04, {State::active}) << false
        << int(HybridForwardButton::continueDisabled) << false << calm;
    // With a reported error the forward button is enabled even though the snapshot is still
    // running.
    QTest::newRow("reported error") << kRunning << true << int(HybridForwardButton::useRawCloud) << true << trouble;
  }
  void forwardButtonAndFootnote() {
    QFETCH(PrivacySetupSnapshot, setup);
    QFETCH(bool, error);
    QFETCH(bool, enabled);
    ScreenHarness harness;
    PrivacySetupStatus status(setup);
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    if (error) harness.coordinator().setHybridSetupError(QStringLiteral("boom"));
    const HybridPrivacySetupView::Layout layout = view.layout();
    // The kind column holds an int, so the enum is cast before the compare.
    QTEST(int(layout.forwardKind), "kind");
    QTEST(layout.footnote.shownText(), "footnote");
    PaintRecorder recorder;
    paintInto(recorder, view);
    const std::optional<PaintRecord> label =
        recorder.firstText(error ? QStringLiteral("USE RAW CLOUD") : QStringLiteral("CONTINUE"));
    QVERIFY(label);
    QCOMPARE(label->opacity, enabled ? 1.0 : 0.55);
    // The button refuses exactly when it looks disabled.
    QCOMPARE(view.buttonHost().activate(HybridPrivacySetupView::forwardButton), enabled);
  }

  // The screen's buttons and the sheet's, through a real setup failure.
  void actions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("choice");
    // The expected screen, intelligence choice and setup start count after the action. One start
    // comes from entering the screen.
    QTest::addColumn<int>("setupStarts");
    QTest::newRow("back") << "back"
                          << "intelligence"
                          << "hybrid" << 1;
    QTest::newRow("use raw cloud on the screen") << "raw cloud"
                                                 << "intelligence"
                                                 << "cloud" << 1;
    QTest::newRow("use raw cloud in the sheet") << "sheet raw cloud"
                                                << "intelligence"
                                                << "cloud" << 1;
    // Try again is the only action that starts the setup a second time. It keeps the screen and
    // the hybrid choice.
    QTest::newRow("try again") << "sheet try again"
                               << "hybridSetup"
                               << "hybrid" << 2;
    // Closing the sheet with its button or with Escape only clears the error. The screen and the
    // choice stay as they were.
    QTest::newRow("the sheet's close button") << "sheet close"
                                              << "hybridSetup"
                                              << "hybrid" << 1;
    QTest::newRow("escape in the sheet") << "sheet escape"
                                         << "hybridSetup"
                                         << "hybrid" << 1;
  }
  void actions() {
    QFETCH(QString, action);
    ScreenHarness harness;
    AppCoordinator& coordinator = harness.coordinator();
    PrivacySetupStatus status(kRunning);
    // Confirming the choice moves the coordinator to the hybrid setup screen, and the fake setup
    // records its first start.
    coordinator.confirmIntelligenceChoice();
    QCOMPARE(screenName(coordinator), QStringLiteral("hybridSetup"));
    HybridPrivacySetupView view(status, hostsOf(coordinator));
    // No sheet exists before the setup fails.
    QVERIFY(!view.errorSheet());
    // Failing the fake setup with a scripted error must reach the coordinator as its hybrid setup
    // error. The view then shows a sheet carrying that same error.
    harness.fakes().setup->finish(std::make_exception_ptr(ScriptedRunError(QStringLiteral("smoke test failed"))));
    QVERIFY(coordinator.hybridSetupError());
    HybridSetupErrorSheet* sheet = view.errorSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->error(), *coordinator.hybridSetupError());

    if (action == QLatin1String("back")) {
      QVERIFY(view.buttonHost().activate(HybridPrivacySetupView::backButton));
    } else if (action == QLatin1String("raw cloud")) {
      QVERIFY(view.buttonHost().activate(HybridPrivacySetupView::forwardButton));
    } else if (action == QLatin1String("sheet raw cloud")) {
      QVERIFY(sheet->buttonHost().activate(HybridSetupErrorSheet::useRawCloudButton));
    } else if (action == QLatin1String("sheet try again")) {
      QVERIFY(sheet->buttonHost().activate(HybridSetupErrorSheet::tryAgainButton));
    } else if (action == QLatin1String("sheet close")) {
      QVERIFY(sheet->buttonHost().activate(HybridSetupErrorSheet::closeButton));
    } else {
      // Escape is sent to the sheet widget itself, not to the screen.
      QTest::keyClick(sheet, Qt::Key_Escape);
    }
    // QTRY_VERIFY polls while processing events, so a sheet that closes after the action returns
    // still passes.
    QTRY_VERIFY(!view.errorSheet());
    QVERIFY(!coordinator.hybridSetupError());
    QTEST(screenName(coordinator), "screen");
    QTEST(rawValue(coordinator.intelligenceChoice()), "choice");
    QTEST(harness.fakes().setup->starts, "setupStarts");
    // With the error gone the footnote is calm again and Continue waits for the setup.
    QCOMPARE(view.layout().forwardKind, HybridForwardButton::continueDisabled);
  }

  // Built on the setup driver itself, the screen follows what it publishes:
  // here a host that is not Apple Silicon stops the setup at its first step.
  void followsTheSetupDriver() {
    ScreenHarness harness;
    PrivacyFilterSetup::Options options;
    // The probe reports a host other than the required one. The first checklist step fails on it.
    options.hostProbe = [] { return std::optional<QString>(QStringLiteral("x86_64")); };
    PrivacyFilterSetup setup(std::move(options));
    // Here the view is built on the setup driver instead of a PrivacySetupStatus.
    HybridPrivacySetupView view(setup, hostsOf(harness.coordinator()));
    // Before start the left status reads PREPARING.
    QCOMPARE(view.layout().statusLeft.shownText(), QStringLiteral("PREPARING"));
    setup.start();
    // The layout is read right after start with no event processing. So the failure must be
    // published before start returns.
    const HybridPrivacySetupView::Layout layout = view.layout();
    QCOMPARE(layout.statusLeft.shownText(), QStringLiteral("SETUP FAILED"));
    QCOMPARE(layout.statusRight.shownText(), QStringLiteral("CHECKING"));
    QVERIFY(layout.rows[0].step.active);
    // The failing row stays marked active and shows the driver's own detail text.
    QCOMPARE(layout.rows[0].step.detail, setup.detail());
  }

  // Readings that move nothing drawn (the same whole percent, the bar within
  // its pixel, the same minute left) are not painted.
  void repaintsOnlyWhatIsDrawnChanges_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<double>("remaining");
    QTest::addColumn<bool>("painted");
    // kRunning's detail is optional; value() reads the text it was built with.
    const QString detail = kRunning.detail.value();
    QTest::newRow("same reading") << 0.46 << detail << 84.0 << false;
    // 0.4601 still reads 46 percent and leaves the bar end in the same pixel, so nothing repaints.
    QTest::newRow("bar within its pixel") << 0.4601 << detail << 84.0 << false;
    // 80 seconds shows the same minute as 84, so changing the estimate alone does not repaint.
    QTest::newRow("same minute left") << 0.46 << detail << 80.0 << false;
    // 0.4625 still reads 46 percent but moves the bar end by a pixel, which does repaint.
    QTest::newRow("bar a pixel on") << 0.4625 << detail << 84.0 << true;
    QTest::newRow("next percent") << 0.47 << detail << 84.0 << true;
    // 130 seconds shows a different minute from 84 and repaints.
    QTest::newRow("another minute left") << 0.46 << detail << 130.0 << true;
    QTest::newRow("new detail") << 0.46 << QStringLiteral("413 MB of 1.4 GB") << 84.0 << true;
  }

  void repaintsOnlyWhatIsDrawnChanges() {
    QFETCH(double, progress);
    QFETCH(QString, detail);
    QFETCH(double, remaining);
    QFETCH(bool, painted);
    ScreenHarness harness;
    PrivacySetupStatus status(kRunning);
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    // The view is shown and the pending events are processed so its first paint is over before
    // counting starts.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    // Only paints after this point are counted.
    const PaintCount count(&view);
    PrivacySetupSnapshot next = kRunning;
    next.progress = progress;
    next.detail = detail;
    next.estimatedRemainingSeconds = remaining;
    status.setSnapshot(next);
    // The update a new snapshot asks for is delivered as an event, so events are processed before
    // reading the count.
    QCoreApplication::processEvents();
    QCOMPARE(count.paints > 0, painted);
  }

  void continueWhenReady() {
    ScreenHarness harness;
    PrivacySetupStatus status(kReady);
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    // The coordinator's fake setup is marked ready alongside the ready status the screen shows.
    harness.fakes().setup->ready = true;
    QTest::keyClick(&view, Qt::Key_Return);  // Return takes the main action
    // Return on a ready screen moves the coordinator on to the permissions screen.
    QCOMPARE(screenName(harness.coordinator()), QStringLiteral("permissions"));
  }

  // The screen follows the status it is given, and the sheet the error text.
  void followsTheSetupAndTheError() {
    ScreenHarness harness;
    PrivacySetupStatus status(kRunning);
    HybridPrivacySetupView view(status, hostsOf(harness.coordinator()));
    // 84 seconds left is shown as one minute.
    QCOMPARE(view.layout().statusLeft.shownText(), QStringLiteral("EST. 1 MIN REMAINING"));
    status.setSnapshot(kReady);
    // The layout follows a new snapshot at once, with no event processing between.
    QCOMPARE(view.layout().statusLeft.shownText(), QStringLiteral("READY"));
    QCOMPARE(view.layout().forwardKind, HybridForwardButton::continueEnabled);

    // The text holds markup, a newline and 4000 more characters. The detail view must give back
    // exactly this text, with the markup kept as text and not rendered.
    const QString rich = QStringLiteral("<b>not bold</b>\n") + QString(4000, QLatin1Char('e'));
    harness.coordinator().setHybridSetupError(rich);
    HybridSetupErrorSheet* sheet = view.errorSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->detailView()->toPlainText(), rich);
    // The sheet is window-modal, blocking input only to its parent window.
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    // However long the error, the box keeps its height and the buttons their place.
    const qreal height = sheet->layout().height;
    QCOMPARE(sheet->layout().detailBox.height(), 180.0);
    QCOMPARE(sheet->width(), 460);
    harness.coordinator().setHybridSetupError(QStringLiteral("short"));
    // A second error reuses the open sheet and replaces its text rather than opening another.
    QCOMPARE(view.errorSheet(), sheet);
    QCOMPARE(sheet->detailView()->toPlainText(), QStringLiteral("short"));
    QCOMPARE(sheet->layout().height, height);
  }

  // The error is text to select with the keys: while it has them, the
  // kit's ring goes round its box.
  void theErrorShowsTheRingWithTheKeys() {
    // The sheet is built alone from an error text, with no coordinator or screen.
    HybridSetupErrorSheet sheet(QStringLiteral("No module named 'mlx_embeddings'"));
    sheet.show();
    sheet.activateWindow();
    // The sheet must be the active window before setFocus can move keyboard focus inside it.
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    const QRectF box = sheet.layout().detailBox;
    // Focus moves first to the sheet and then to its detail view. The ring around the detail box
    // is expected only while the detail view holds focus.
    for (QWidget* keys : {static_cast<QWidget*>(&sheet), static_cast<QWidget*>(sheet.detailView())}) {
      keys->setFocus(Qt::TabFocusReason);
      PaintRecorder recorder;
      QPainter painter(&recorder);
      sheet.paintSheet(painter);
      // The painter is ended before the recorder is read.
      painter.end();
      const QList<PaintRecord> rings = recorder.strokedWith(MurmelaTheme::sageDeep);
      // A stroked record counts as the ring only if its bounds contain the whole detail box.
      QCOMPARE(std::count_if(rings.cbegin(), rings.cend(),
                             [&](const PaintRecord& ring) { return ring.bounds.contains(box); }),
               keys == sheet.detailView() ? 1 : 0);
    }
  }
};

MURMELA_TEST(HybridSetupViewTest)
#include "HybridSetupViewTest.moc"
