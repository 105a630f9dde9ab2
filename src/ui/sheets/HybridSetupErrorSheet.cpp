/*
 * Builds, lays out and paints the sheet that reports a failed privacy setup. layout() derives all
 * geometry from the class constants and the fixed title and subtitle each time it is called, and
 * setError, paintContent, buttonTargets and shownTexts all call it, so the painted parts, the hit
 * areas and the placed error view agree. The error itself is shown by a SelectableText child
 * placed inside the detail box; everything else is painted. The two choice buttons accept the
 * sheet and emit a signal, while the close button rejects it.
 */
#include "sheets/HybridSetupErrorSheet.h"

#include "kit/controls/MurmelaButtonStyles.h"
#include "kit/controls/SelectableText.h"
#include "kit/layout/ButtonRow.h"
#include "kit/paint/PainterState.h"
#include "kit/paint/Shapes.h"
#include "sheets/SheetCloseButton.h"
#include "theme/FontFactory.h"
#include "theme/MurmelaTheme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace murmela {
namespace {

const QString kTitle = QStringLiteral("Privacy setup hit a snag");
const QString kSubtitle =
    QStringLiteral("The local runtime installed, but its smoke test failed. This detail is useful for debugging.");
const QString kUseRawCloud = QStringLiteral("Use Raw Cloud");
const QString kTryAgain = QStringLiteral("Try Again");

const TextStyle kTitleStyle{.typeface = Typeface::dmSerifDisplay, .size = 28, .color = MurmelaTheme::ink};
const TextStyle kSubtitleStyle{
    .typeface = Typeface::inter, .size = 12, .color = MurmelaTheme::inkSoft, .lineSpacing = 3};

const MurmelaGhostButtonStyle kGhost{};
const MurmelaPrimaryButtonStyle kPrimary{};

}  // namespace

HybridSetupErrorSheet::HybridSetupErrorSheet(const QString& error, QWidget* parent) : OnboardingSheet(kWidth, parent) {
  setWindowTitle(kTitle);
  // The detail view has to exist before setError(), which places it and gives it the text.
  detail_ =
      new SelectableText(FontFactory::monospaced(kDetailFontSize), MurmelaTheme::ink, QStringLiteral("Error"), this);
  setError(error);
  // Try Again is made the default button, the one the keyboard's default action presses.
  buttonHost().setDefaultButton(tryAgainButton);
}

void HybridSetupErrorSheet::setError(const QString& error) {
  error_ = error;
  const Layout geometry = layout();
  // The view sits 1 pixel inside the box on each side so it leaves the 1-pixel border painted in
  // paintContent visible; padding of kDetailPadding − 1 then keeps the text 12 from the box's
  // outer edge.
  detail_->setGeometry(geometry.detailBox.adjusted(1.0, 1.0, -1.0, -1.0).toAlignedRect());
  detail_->showWrapped(error, kDetailPadding - 1.0);
  // The sheet's height comes from the same layout, so a new error can never leave the height and
  // the placed view out of step.
  setContentHeight(geometry.height);
  contentChanged();
}

HybridSetupErrorSheet::Layout HybridSetupErrorSheet::layout() const {
  Layout result;
  // With a width of 460 and padding of 24 on both sides, the content is 412 wide.
  const qreal contentWidth = kWidth - 2.0 * kPadding;
  result.close = SheetCloseButton::rectAt(QPointF(kWidth - kPadding - SheetCloseButton::kDiameter, kPadding));
  // The title and subtitle column ends kHeaderGap before the close button, so wrapped header text
  // never runs under it.
  const qreal columnWidth = contentWidth - SheetCloseButton::kDiameter - kHeaderGap;
  result.title = layoutText(kTitle, kTitleStyle, columnWidth);
  result.subtitle = layoutText(kSubtitle, kSubtitleStyle, columnWidth);
  result.titleRect = QRectF(QPointF(kPadding, kPadding), result.title.size);
  result.subtitleRect = QRectF(QPointF(kPadding, result.titleRect.bottom() + kHeaderSpacing), result.subtitle.size);
  // The header ends at whichever is lower, the subtitle or the close button, so a short header
  // still clears the button.
  const qreal headerBottom = std::max(result.subtitleRect.bottom(), result.close.bottom());

  // The detail box keeps its fixed height of 180 whatever the length of the error.
  result.detailBox = QRectF(kPadding, headerBottom + kSpacing, contentWidth, kDetailHeight);
  // ButtonRow puts the ghost button at the leading edge and the primary one at the trailing edge
  // between the paddings, kSpacing below the detail box; the sheet ends kPadding below the row.
  const ButtonRow row = ButtonRow::place(kGhost.size(kUseRawCloud), kPrimary.size(kTryAgain), kPadding,
                                         kWidth - kPadding, result.detailBox.bottom() + kSpacing);
  result.useRawCloud = row.leading;
  result.tryAgain = row.trailing;
  result.height = row.bounds.bottom() + kPadding;
  return result;
}

void HybridSetupErrorSheet::paintContent(QPainter& painter) const {
  const Layout geometry = layout();
  // The scope restores the painter's state when paintContent returns.
  const PainterStateScope scope(painter);
  painter.setRenderHint(QPainter::Antialiasing);
  geometry.title.draw(painter, geometry.titleRect.topLeft());
  geometry.subtitle.draw(painter, geometry.subtitleRect.topLeft());
  SheetCloseButton::paint(painter, geometry.close, buttonState(closeButton), showsFocus(closeButton));

  const QPainterPath box = roundedRectPath(geometry.detailBox, kDetailRadius);
  painter.fillPath(box, MurmelaTheme::creamDeep);
  // The border path is inset by half a pixel so the 1-pixel pen falls wholly inside the box.
  painter.strokePath(roundedRectPath(geometry.detailBox.adjusted(0.5, 0.5, -0.5, -0.5), kDetailRadius),
                     QPen(withOpacity(MurmelaTheme::rose, 0.28), 1.0));
  // The detail view's focus ring is drawn along the box's rounded outline.
  detail_->paintFocusRing(painter, box);

  kGhost.paint(painter, geometry.useRawCloud, kUseRawCloud, buttonState(useRawCloudButton),
               showsFocus(useRawCloudButton));
  kPrimary.paint(painter, geometry.tryAgain, kTryAgain, buttonState(tryAgainButton), showsFocus(tryAgainButton));
}

QList<ButtonTarget> HybridSetupErrorSheet::buttonTargets() const {
  const Layout geometry = layout();
  // buttonTargets() is const, but the actions run later and change the sheet, so they capture a
  // non-const pointer.
  auto* self = const_cast<HybridSetupErrorSheet*>(this);
  return {
      {.id = closeButton,
       .rect = geometry.close,
       .shape = SheetCloseButton::shape(geometry.close),
       .action = [self] { self->reject(); },
       .name = SheetCloseButton::kName},
      {.id = useRawCloudButton,
       .rect = geometry.useRawCloud,
       .action =
           [self] {
             // Both choices accept the sheet before emitting, unlike the close button, which only
             // rejects.
             self->accept();
             Q_EMIT self->useRawCloudChosen();
           },
       .name = kUseRawCloud},
      {.id = tryAgainButton,
       .rect = geometry.tryAgain,
       .action =
           [self] {
             self->accept();
             Q_EMIT self->tryAgainChosen();
           },
       .name = kTryAgain},
  };
}

QList<ShownText> HybridSetupErrorSheet::shownTexts() const {
  const Layout geometry = layout();
  // Only the title and subtitle are listed here; the error reaches readers through the detail
  // view.
  return {shownText(geometry.title, geometry.titleRect, true), shownText(geometry.subtitle, geometry.subtitleRect)};
}

}  // namespace murmela
