/*
 * The onboarding screen for step 2, which shows the privacy filter being installed: a title block,
 * a progress bar with its percent and status line, a checklist of sub-steps, a footnote, and Back
 * and forward buttons. The progress comes from a PrivacySetupStatus that the view either makes
 * from a PrivacyFilterSetup or is handed. layout() derives every rect from the current snapshot
 * and the host's setup error, and paintContent, buttonTargets and shownTexts each call it afresh,
 * so what is drawn, clicked and read always agrees. statusChanged repaints only when a Shown
 * summary differs, and followSetupError keeps one error sheet in step with the host's error.
 */
#include "screens/hybridsetup/HybridPrivacySetupView.h"

#include "kit/controls/MurmelaButtonStyles.h"
#include "kit/layout/ButtonRow.h"
#include "kit/layout/Stack.h"
#include "kit/paint/PainterState.h"
#include "kit/paint/Shapes.h"
#include "screens/common/OnboardingText.h"
#include "screens/common/ProgressTexts.h"
#include "screens/common/StepIndicator.h"
#include "sheets/HybridSetupErrorSheet.h"
#include "theme/MurmelaTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace murmela {
namespace {

// The step this screen stands for, passed to the onboarding frame for its header.
constexpr int kStep = 2;
// Every x below is measured across the frame's full width from 0, and every top is an absolute y
// in the frame.
constexpr qreal kWidth = OnboardingFrame::kSize.width();
constexpr qreal kEyebrowTop = 100.0;
constexpr qreal kTitleTop = 134.0;
constexpr qreal kTitleSize = 38.0;
constexpr qreal kTitleSpacing = 14.0;
constexpr qreal kSubtitleInset = 36.0;
constexpr qreal kProgressTop = 320.0;
constexpr qreal kProgressInset = 32.0;
constexpr qreal kProgressSpacing = 8.0;
constexpr qreal kPercentSpacing = 1.0;
constexpr qreal kBarHeight = 8.0;
constexpr qreal kBarRadius = 4.0;
constexpr qreal kChecklistTop = 426.0;
constexpr qreal kChecklistInset = 32.0;
constexpr qreal kChecklistSpacing = 10.0;
constexpr qreal kRowSpacing = 10.0;  // indicator to text
constexpr qreal kIndicatorTopPadding = 1.0;
constexpr qreal kRowTextSpacing = 3.0;
// A sub-step's detail is laid out in at most two lines.
constexpr int kDetailLines = 2;
// Rows that are neither done nor active are painted at this opacity, indicator and text alike.
constexpr qreal kPendingOpacity = 0.55;
constexpr qreal kFootnoteTop = 644.0;
constexpr qreal kFootnoteInset = 32.0;
constexpr qreal kButtonsTop = 706.0;
constexpr qreal kButtonsInset = 28.0;

// The indicator's diameter also sets each row's indicator rect and how far the row's text starts
// from the inset.
const StepIndicator kIndicator{.diameter = 16.0, .lineWidth = 1.4, .checkmarkSize = 8.0, .dotDiameter = 5.0};

const Eyebrow kEyebrow{QStringLiteral("getting privacy ready \u2014"), MurmelaTheme::sageDeep, -1.5};
const QString kTitle = QStringLiteral("Installing your\nprivacy filter.");
const QString kSubtitle = QStringLiteral("Murmela installs an isolated privacy filter to sanitize your messages.");
const QString kCalmFootnote = QStringLiteral("no rush \u2014 feel free to grab some tea ;) ");
const QString kTroubleFootnote = QStringLiteral("setup needs a second look");
const QString kBack = QStringLiteral("\u2190 Back");
const QString kUseRawCloud = QStringLiteral("Use Raw Cloud \u2192");
const QString kContinue = QStringLiteral("Continue \u2192");

const TextStyle kSubtitleStyle{.typeface = Typeface::inter,
                               .size = 11,
                               .weight = QFont::Medium,
                               .tracking = 1.5,
                               .upperCase = true,
                               .color = MurmelaTheme::inkSoft,
                               .lineSpacing = 4,
                               .alignment = TextAlign::center};
const TextStyle kProgressLabelStyle{.typeface = Typeface::inter,
                                    .size = 9,
                                    .weight = QFont::Medium,
                                    .tracking = 1.6,
                                    .upperCase = true,
                                    .color = MurmelaTheme::inkSoft};
const TextStyle kPercentStyle{.typeface = Typeface::dmSerifDisplay, .size = 26, .color = MurmelaTheme::ink};
const TextStyle kPercentSignStyle{.typeface = Typeface::dmSerifDisplay, .size = 14, .color = MurmelaTheme::inkSoft};
const TextStyle kStatusStyle{.typeface = Typeface::inter,
                             .size = 9.5,
                             .weight = QFont::Medium,
                             .tracking = 1.2,
                             .upperCase = true,
                             .color = MurmelaTheme::inkSoft};
const TextStyle kDetailStyle{.typeface = Typeface::inter,
                             .size = 9.5,
                             .weight = QFont::Medium,
                             .tracking = 1.0,
                             .upperCase = true,
                             .color = MurmelaTheme::inkSoft};

// Done and active rows get the full ink colour; pending rows get the softer one.
TextStyle labelStyle(const SetupSubStep& step) {
  return {.typeface = Typeface::dmSerifDisplay,
          .size = 14,
          .color = step.done || step.active ? MurmelaTheme::ink : MurmelaTheme::inkSoft};
}

// The footnote turns rose while the host holds a setup error.
TextStyle footnoteStyle(bool trouble) {
  return {.typeface = Typeface::caveat,
          .size = 17,
          .color = trouble ? MurmelaTheme::rose : MurmelaTheme::sageDeep,
          .alignment = TextAlign::center};
}

// Done wins over active: a step flagged both shows as done.
StepState stateOf(const SetupSubStep& step) {
  return step.done ? StepState::done : step.active ? StepState::active : StepState::pending;
}

// The share of the bar that is filled: the progress within 0...1, nothing
// for a value that is not a number.
qreal barShare(double progress) { return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0); }

// Both continue kinds share one label; only the raw-cloud kind reads differently, and the disabled
// look comes from the button style.
QString forwardLabel(HybridForwardButton kind) {
  return kind == HybridForwardButton::useRawCloud ? kUseRawCloud : kContinue;
}

}  // namespace

// Makes its own status from `setup`, parented to this view so it goes with it.
HybridPrivacySetupView::HybridPrivacySetupView(PrivacyFilterSetup& setup, HybridSetupHost host, QWidget* parent)
    : OnboardingScreen(kStep, parent), host_(std::move(host)), status_(new PrivacySetupStatus(setup, this)) {
  watch();
}

// Uses a status owned elsewhere instead of making one.
HybridPrivacySetupView::HybridPrivacySetupView(PrivacySetupStatus& status, HybridSetupHost host, QWidget* parent)
    : OnboardingScreen(kStep, parent), host_(std::move(host)), status_(&status) {
  watch();
}

// The forward button is the default, so Return runs it while it is enabled. shown_ is seeded
// before the connection so the first change compares against what is on screen, and
// followSetupError runs once so an error already set opens its sheet.
void HybridPrivacySetupView::watch() {
  buttonHost().setDefaultButton(forwardButton);
  shown_ = shown();
  connect(status_, &PrivacySetupStatus::changed, this, &HybridPrivacySetupView::statusChanged);
  host_.hybridSetupErrorChanged(this, [this] { followSetupError(); });
  followSetupError();
}

// The values that decide what the screen draws. The bar is measured in device pixels: on a
// 390-point frame the bar is 326 points, and at a ratio of 2 a progress of 0.503 gives
// lround(327.956) = 328 while 0.5035 gives lround(328.282) = 328, so both readings look the same.
HybridPrivacySetupView::Shown HybridPrivacySetupView::shown() const {
  const PrivacySetupSnapshot& state = setup();
  const qreal barWidth = kWidth - 2.0 * kProgressInset;
  return {.percent = wholePercentText(state.progress),
          .barPixels = std::lround(barWidth * barShare(state.progress) * devicePixelRatioF()),
          .statusLeft = HybridSetupTexts::statusLeftText(state),
          .statusRight = HybridSetupTexts::activeStepShortLabel(state),
          .rows = HybridSetupTexts::checklist(state),
          .forward = HybridSetupTexts::forwardButton(state, host_.hybridSetupError().has_value())};
}

// A download reports its progress a few times a second, and most readings
// move nothing the screen draws (the same whole percent, the bar within its
// pixel, the same minute left): those are neither painted nor told.
void HybridPrivacySetupView::statusChanged() {
  // Equal summaries mean nothing visible moved: no repaint and no reader update.
  Shown now = shown();
  if (now == shown_) return;
  shown_ = std::move(now);
  contentChanged();
}

// The forward kind and the footnote depend on the error, so shown_ is taken again here. That keeps
// the next statusChanged comparing against error-aware values.
void HybridPrivacySetupView::followSetupError() {
  shown_ = shown();
  contentChanged();
  const std::optional<QString> error = host_.hybridSetupError();
  if (!error) {
    // sheet_ is cleared before accept() so any call made meanwhile finds no sheet. deleteLater
    // lets the sheet finish handling its own events first.
    if (HybridSetupErrorSheet* sheet = sheet_.data()) {
      sheet_.clear();
      sheet->accept();
      sheet->deleteLater();
    }
    return;
  }
  // A new error while the sheet is open updates that sheet rather than stacking a second one.
  if (sheet_) {
    sheet_->setError(*error);
    return;
  }
  auto* sheet = new HybridSetupErrorSheet(*error, this);
  sheet_ = sheet;
  // Dismissing the sheet clears the host's error through sheetDismissed.
  connect(sheet, &QDialog::rejected, this, &HybridPrivacySetupView::sheetDismissed);
  // The choices act once the sheet's own click is over: they may take this
  // screen (and the sheet with it) away.
  connect(sheet, &HybridSetupErrorSheet::useRawCloudChosen, this, &HybridPrivacySetupView::useRawCloud,
          Qt::QueuedConnection);
  // The error is cleared first, so the sheet closes through followSetupError. Then the host is
  // asked to confirm the intelligence choice again.
  connect(
      sheet, &HybridSetupErrorSheet::tryAgainChosen, this,
      [this] {
        host_.setHybridSetupError(std::nullopt);
        host_.confirmIntelligenceChoice();
      },
      Qt::QueuedConnection);
  // A screen that is not on the window yet shows the sheet when it appears.
  if (isVisible()) sheet->present();
}

// A sheet made while the screen was hidden is presented once it shows; one that is already visible
// is left alone.
void HybridPrivacySetupView::showEvent(QShowEvent* event) {
  OnboardingScreen::showEvent(event);
  if (sheet_ && !sheet_->isVisible()) sheet_->present();
}

// sheet_ is null before the error is cleared, so a followSetupError that runs from it finds no
// sheet to accept.
void HybridPrivacySetupView::sheetDismissed() {
  if (HybridSetupErrorSheet* sheet = sheet_.data()) {
    sheet_.clear();
    sheet->deleteLater();
  }
  host_.setHybridSetupError(std::nullopt);
}

// Cloud is selected before the error is cleared and the screen goes back, so the intelligence
// screen comes up with cloud already chosen.
void HybridPrivacySetupView::useRawCloud() {
  host_.selectIntelligence(IntelligenceChoice::cloud);
  host_.setHybridSetupError(std::nullopt);
  host_.backToIntelligence();
}

// Nothing is cached: every caller gets a fresh layout of the current snapshot and error.
HybridPrivacySetupView::Layout HybridPrivacySetupView::layout() const {
  Layout result;
  const PrivacySetupSnapshot& state = setup();
  result.eyebrow = kEyebrow.rect(kEyebrowTop, 0.0, kWidth);
  result.titleText = OnbTitle{kTitle, kTitleSize}.layout(kWidth);
  result.title = centredRect(result.titleText, kTitleTop, 0.0, kWidth);
  result.subtitleText = layoutText(kSubtitle, kSubtitleStyle, kWidth - 2.0 * kSubtitleInset);
  result.subtitle = centredRect(result.subtitleText, result.title.bottom() + kTitleSpacing, kSubtitleInset,
                                kWidth - 2.0 * kSubtitleInset);

  // Progress: the header on one baseline, the bar, the status line.
  const qreal blockLeft = kProgressInset;
  // The progress header, bar and status line share one block between the insets.
  const qreal blockWidth = kWidth - 2.0 * kProgressInset;
  result.progressLabel = layoutText(QStringLiteral("Progress"), kProgressLabelStyle);
  result.percent = layoutText(wholePercentText(state.progress), kPercentStyle);
  result.percentSign = layoutText(QStringLiteral("%"), kPercentSignStyle);
  // The number and the % sign sit on one baseline, 1 point apart.
  const BaselineRowLayout percentRow =
      layoutBaselineRow({BaselineItem::of(result.percent), BaselineItem::of(result.percentSign)}, kPercentSpacing);
  // The spacer pushes the percent row to the block's right edge. frames[0] is the label and
  // frames[2] the percent row.
  const BaselineRowLayout header =
      layoutBaselineRow({BaselineItem::of(result.progressLabel), BaselineItem::spacer(),
                         BaselineItem{percentRow.size.width(), percentRow.size.height(), percentRow.baseline}},
                        0.0, blockWidth);
  const QPointF headerOrigin(blockLeft, kProgressTop);
  result.progressLabelRect = header.frames[0].translated(headerOrigin);
  // The percent row's frames are relative to that row, so they are offset by the row's frame in
  // the header and then by the header's origin.
  const QPointF percentOrigin = header.frames[2].topLeft() + headerOrigin;
  result.percentRect = percentRow.frames[0].translated(percentOrigin);
  result.percentSignRect = percentRow.frames[1].translated(percentOrigin);
  result.bar = QRectF(blockLeft, kProgressTop + header.size.height() + kProgressSpacing, blockWidth, kBarHeight);
  const qreal share = barShare(state.progress);
  // At zero progress barFill stays empty and paintContent skips the gradient. At 0.25 on a
  // 326-point bar the fill is 81.5 points wide.
  if (share > 0.0) result.barFill = QRectF(result.bar.topLeft(), QSizeF(blockWidth * share, kBarHeight));
  result.statusLeft = layoutText(HybridSetupTexts::statusLeftText(state), kStatusStyle);
  result.statusRight = layoutText(HybridSetupTexts::activeStepShortLabel(state), kStatusStyle);
  const qreal statusTop = result.bar.bottom() + kProgressSpacing;
  // Both status texts are centred in a band as tall as the taller one, so they line up.
  const qreal statusHeight = std::max(result.statusLeft.height(), result.statusRight.height());
  result.statusLeftRect = alignedRect(result.statusLeft.size, QRectF(blockLeft, statusTop, blockWidth, statusHeight),
                                      Qt::AlignLeft | Qt::AlignVCenter);
  result.statusRightRect = alignedRect(result.statusRight.size, QRectF(blockLeft, statusTop, blockWidth, statusHeight),
                                       Qt::AlignRight | Qt::AlignVCenter);
  // The block spans from the header's top to the status line's bottom.
  result.progressBlock = QRectF(blockLeft, kProgressTop, blockWidth, statusTop + statusHeight - kProgressTop);

  // The checklist: indicator, then the label over its detail.
  const qreal rowsWidth = kWidth - 2.0 * kChecklistInset;
  const qreal textLeft = kChecklistInset + kIndicator.diameter + kRowSpacing;
  const qreal textWidth = rowsWidth - kIndicator.diameter - kRowSpacing;
  qreal top = kChecklistTop;
  // Rows stack down the screen: each next top is the previous row's bottom plus 10.
  for (const SetupSubStep& step : HybridSetupTexts::checklist(state)) {
    Row row;
    row.step = step;
    row.indicator = QRectF(kChecklistInset, top + kIndicatorTopPadding, kIndicator.diameter, kIndicator.diameter);
    // A label takes one line at most.
    row.label = layoutText(step.label, labelStyle(step), textWidth, 1);
    row.labelRect = QRectF(QPointF(textLeft, top), row.label.size);
    qreal bottom = row.labelRect.bottom();
    if (step.detail) {
      row.detail = layoutText(*step.detail, kDetailStyle, textWidth, kDetailLines);
      row.detailRect = QRectF(QPointF(textLeft, bottom + kRowTextSpacing), row.detail.size);
      bottom = row.detailRect.bottom();
    }
    // A row whose text is shorter than its indicator (1 padding plus 16) still takes the
    // indicator's full height.
    bottom = std::max(bottom, row.indicator.bottom());
    row.frame = QRectF(kChecklistInset, top, rowsWidth, bottom - top);
    top = bottom + kChecklistSpacing;
    result.rows.append(std::move(row));
  }

  // The host's error alone picks the trouble footnote and feeds the choice of forward button.
  const bool trouble = host_.hybridSetupError().has_value();
  result.footnote =
      layoutText(trouble ? kTroubleFootnote : kCalmFootnote, footnoteStyle(trouble), kWidth - 2.0 * kFootnoteInset);
  result.footnoteRect = centredRect(result.footnote, kFootnoteTop, kFootnoteInset, kWidth - 2.0 * kFootnoteInset);

  result.forwardKind = HybridSetupTexts::forwardButton(state, trouble);
  const MurmelaPrimaryButtonStyle primary{result.forwardKind == HybridForwardButton::continueDisabled};
  // Back goes at the leading edge and the forward button at the trailing edge, between the
  // 28-point insets.
  const ButtonRow buttons =
      ButtonRow::place(MurmelaGhostButtonStyle{}.size(kBack), primary.size(forwardLabel(result.forwardKind)),
                       kButtonsInset, kWidth - kButtonsInset, kButtonsTop);
  result.back = buttons.leading;
  result.forward = buttons.trailing;
  return result;
}

// PainterStateScope restores the painter when painting is done, so the antialiasing and other
// changes made here stay inside this method.
void HybridPrivacySetupView::paintContent(QPainter& painter) const {
  const Layout geometry = layout();
  const PainterStateScope scope(painter);
  painter.setRenderHint(QPainter::Antialiasing);
  kEyebrow.paint(painter, geometry.eyebrow);
  geometry.titleText.draw(painter, geometry.title.topLeft());
  geometry.subtitleText.draw(painter, geometry.subtitle.topLeft());

  geometry.progressLabel.draw(painter, geometry.progressLabelRect.topLeft());
  geometry.percent.draw(painter, geometry.percentRect.topLeft());
  geometry.percentSign.draw(painter, geometry.percentSignRect.topLeft());
  // The pale track is drawn first and the filled share over it.
  painter.fillPath(roundedRectPath(geometry.bar, kBarRadius), withOpacity(MurmelaTheme::sageDeep, 0.14));
  if (!geometry.barFill.isEmpty()) {
    // The gradient spans only the fill, so it runs from sage to rose at any progress.
    QLinearGradient gradient(geometry.barFill.topLeft(), geometry.barFill.topRight());
    gradient.setColorAt(0.0, MurmelaTheme::sageDeep);
    gradient.setColorAt(1.0, MurmelaTheme::rose);
    painter.fillPath(roundedRectPath(geometry.barFill, kBarRadius), gradient);
  }
  geometry.statusLeft.draw(painter, geometry.statusLeftRect.topLeft());
  geometry.statusRight.draw(painter, geometry.statusRightRect.topLeft());

  for (const Row& row : geometry.rows) {
    // The opacity applies only to this row and ends with each pass of the loop.
    const OpacityScope faded(painter, row.step.done || row.step.active ? 1.0 : kPendingOpacity);
    kIndicator.paint(painter, row.indicator, stateOf(row.step));
    row.label.draw(painter, row.labelRect.topLeft());
    if (row.step.detail) row.detail.draw(painter, row.detailRect.topLeft());
  }

  geometry.footnote.draw(painter, geometry.footnoteRect.topLeft());
  // The pressed, hover and focus-ring looks come from the button host, so they match its pointer
  // and keyboard state.
  MurmelaGhostButtonStyle{}.paint(painter, geometry.back, kBack, buttonState(backButton), showsFocus(backButton));
  const MurmelaPrimaryButtonStyle primary{geometry.forwardKind == HybridForwardButton::continueDisabled};
  primary.paint(painter, geometry.forward, forwardLabel(geometry.forwardKind), buttonState(forwardButton),
                showsFocus(forwardButton));
}

// The layout is recomputed so the hit rects are exactly the rects paintContent uses.
QList<ButtonTarget> HybridPrivacySetupView::buttonTargets() const {
  const Layout geometry = layout();
  ButtonTarget forward{
      .id = forwardButton, .rect = geometry.forward, .name = spokenLabel(forwardLabel(geometry.forwardKind))};
  switch (geometry.forwardKind) {
    case HybridForwardButton::useRawCloud:
      // buttonTargets is const, but the action has to change state, so the captured pointer drops
      // the const.
      forward.action = [self = const_cast<HybridPrivacySetupView*>(this)] { self->useRawCloud(); };
      break;
    case HybridForwardButton::continueEnabled:
      forward.action = host_.confirmIntelligenceChoice;
      break;
    case HybridForwardButton::continueDisabled:
      // A disabled target gets no action, and the host ignores pointer and keys on it.
      forward.enabled = false;
      break;
  }
  // Back is listed first, so Tab reaches it before the forward button. Its action captures a copy
  // of host_ rather than this view.
  return {{.id = backButton,
           .rect = geometry.back,
           .action =
               [host = host_] {
                 host.setHybridSetupError(std::nullopt);
                 host.backToIntelligence();
               },
           .name = spokenLabel(kBack)},
          forward};
}

// Ids 0 to 6 go to the fixed texts in reading order. The checklist ids come after the footnote's
// id.
QList<ShownText> HybridPrivacySetupView::shownTexts() const {
  const Layout geometry = layout();
  // The spoken percent is the laid-out text itself, and it is parsed again to give readers a
  // numeric progress value.
  const QString percent = shownText(geometry.percent, geometry.percentRect).text;
  QList<ShownText> texts{shownText(kEyebrow.layout(), geometry.eyebrow),
                         shownText(geometry.titleText, geometry.title, true),
                         shownText(geometry.subtitleText, geometry.subtitle),
                         shownText(geometry.progressLabel, geometry.progressLabelRect),
                         {.text = percent + QLatin1Char('%'),
                          .rect = geometry.bar,
                          .progress = ProgressValue{.value = percent.toDouble()}},
                         shownText(geometry.statusLeft, geometry.statusLeftRect),
                         shownText(geometry.statusRight, geometry.statusRightRect)};
  // Gives the seven fixed texts ids 0 to 6.
  for (int index = 0; index < static_cast<int>(texts.size()); ++index) texts[index].id = index;
  // A row's detail keeps its place whether or not the row shows one.
  const int footnote = static_cast<int>(texts.size());
  // With the footnote at 7, row 0 takes 8 for its label and 9 for its detail, and row 1 takes 10
  // and 11. A row without a detail leaves its id unused, so later ids do not shift.
  for (int index = 0; index < static_cast<int>(geometry.rows.size()); ++index) {
    const Row& row = geometry.rows[index];
    texts.append(withId(shownText(row.label, row.labelRect), footnote + 1 + 2 * index));
    if (!row.detail.lines.isEmpty())
      texts.append(withId(shownText(row.detail, row.detailRect), footnote + 2 + 2 * index));
  }
  // The footnote is read last but keeps id 7, ahead of every row's ids.
  texts.append(withId(shownText(geometry.footnote, geometry.footnoteRect), footnote));
  return texts;
}

}  // namespace murmela
