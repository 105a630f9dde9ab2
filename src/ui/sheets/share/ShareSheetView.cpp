/*
 * A widget that covers its parent and shows the share sheet. state_ holds what the sheet shows,
 * layoutShareSheet turns it into geometry each time it is needed, and paintShareSheet draws it; a
 * ButtonHost takes mouse and keyboard input through targets rebuilt from that layout, and every
 * target's action goes through activate(). Three transitions, for presenting, changing page and
 * scrolling the social row, keep a frame ticker running while anything moves. Closing fades the
 * sheet out, then hides it, emits closed() and deletes it; a PaintedReader gives screen readers
 * the shown texts and the announcements.
 */
#include "sheets/share/ShareSheetView.h"

#include "kit/overlay/ToastManager.h"
#include "kit/paint/Shapes.h"
#include "sharing/HandoffUrls.h"
#include "sharing/ShareController.h"
#include "sheets/share/ShareSheetReading.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace murmela {
namespace {

// Said (not shown) when a link goes on the clipboard: the page shows no toast for it.
const QString kLinkCopied = QStringLiteral("Link copied");
// One wheel notch, 120 units of angle delta, scrolls 40 points.
constexpr qreal kWheelPointsPerNotch = 40.0;
// Example: element 3 with index 2 gets 3 × 100 + 2 + 1 = 303, and targetOf(303) gives element 3
// and 303 % 100 − 1 = 2; an index of −1 gives exactly element × 100.
constexpr int kIdsPerElement = 100;  // a target's id: its element's, then its index

}  // namespace

ShareSheetView::ShareSheetView(SlideShareContext context, ToastManager& toast, DismissHandler onDismiss,
                               SelectHandler onSelect, QWidget* parent, Environment environment)
    : QWidget(parent),
      context_(std::move(context)),
      toast_(&toast),
      onDismiss_(std::move(onDismiss)),
      onSelect_(std::move(onSelect)),
      environment_(std::move(environment)),
      frames_([this] { return isMoving(); }, [this] { tick(); }, this) {
  // The widget paints its whole area itself, with no background from the system.
  setAttribute(Qt::WA_NoSystemBackground);
  buttons_ = new ButtonHost(this, [this] { return buttonTargets(); });
  buttons_->setKeepsFocus(true);
  reader_ = new PaintedReader(this, buttons_);
  reader_->setTexts([this] { return shownTexts(); });
  reader_->setRole(QAccessible::Dialog);
  setAccessibleName(QStringLiteral("Share"));
  // A view that does not fade itself is fully shown at once; views made by factory() are of that
  // kind.
  presentation_ = environment_.fadesItself
                      ? Transition::startingAt(environment_.clock(), kPresentSeconds, Easing::easeOut)
                      : Transition::instant();
  // With a parent the sheet covers it, keeps its size through eventFilter, shows itself and takes
  // the focus; without one it only gets a size of 390 by 780.
  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    show();
    setFocus(Qt::OtherFocusReason);
  } else {
    resize(390, 780);
  }
  animate();
}

QString ShareSheetView::headerSubtitle() const { return ShareOptionsPage::headerSubtitle(context_, state_.mode); }

qreal ShareSheetView::presentation() const {
  const qreal progress = presentation_.progress(environment_.clock());
  // While closing, the same progress runs backwards, from shown to gone.
  return closing_ ? 1.0 - progress : progress;
}

qreal ShareSheetView::currentSocialOffset() const {
  const qreal progress = scroll_.progress(environment_.clock());
  // The row moves from scrollFrom_ towards the target offset kept in state_, as the scroll
  // transition advances.
  return scrollFrom_ + (state_.socialOffset - scrollFrom_) * progress;
}

ShareSheetLayout ShareSheetView::sheetLayout() const {
  // The layout uses the in-between offset, so painting and hit areas follow the scroll while
  // state_ keeps where it ends.
  ShareSheetState shown = state_;
  shown.socialOffset = currentSocialOffset();
  return layoutShareSheet(context_, shown, size(), environment_.now());
}

ShareSheetFactory ShareSheetView::factory(ShareSheetEnvironment environment) {
  environment.fadesItself = false;
  return [environment](const ShareSheetRequest& request, QWidget* parent) -> QWidget* {
    // Without a toast manager no sheet is made and the factory returns null.
    if (!request.toast) return nullptr;
    const ShareServices services = environment.services;
    const auto select = request.select;
    return new ShareSheetView(
        request.context, *request.toast, request.dismiss,
        [select, services](ShareDestination destination, ShareMode mode) {
          if (!select) return;
          select([services, destination, mode](const SlideShareContext& context, ToastManager& toast) {
            ShareController(context.report, context.slideIndex, toast, services).perform(destination, mode);
          });
        },
        parent, environment);
  };
}

void ShareSheetView::closeAnimated() {
  if (closing_) return;
  closing_ = true;
  const double now = environment_.clock();
  if (!environment_.fadesItself) {
    // Without its own fade the close is instant: the next tick finds the transition finished and
    // tears the sheet down.
    presentation_ = Transition::instant();
    animate();
    return;
  }
  // Fades out from wherever the fade in had got to.
  const qreal shown = presentation_.progress(now);
  // The start is moved back by the part not yet shown: if the fade in stood at 0.25, the fade out
  // starts 0.75 × kPresentSeconds in the past, so it begins about where the fade in stopped.
  presentation_ = Transition::startingAt(now - kPresentSeconds * (1.0 - shown), kPresentSeconds, Easing::easeOut);
  animate();
}

void ShareSheetView::animate() {
  frames_.kick();
  reader_->contentChanged();
}

void ShareSheetView::changed() {
  update();
  reader_->contentChanged();
}

bool ShareSheetView::isMoving() const {
  // A visible sheet keeps the frames coming while it closes, while a transition runs, or while a
  // link is being generated and motion is enabled, for the spinner.
  return isVisible() && (closing_ || isAnimating() || (state_.isGeneratingLink && Motion::enabled()));
}

bool ShareSheetView::isAnimating() const {
  const double now = environment_.clock();
  return !presentation_.finished(now) || !page_.finished(now) || !scroll_.finished(now);
}

void ShareSheetView::tick() {
  // Once the fade out has finished, the sheet hides, says it closed and is deleted; it is not
  // repainted after that.
  if (closing_ && presentation_.finished(environment_.clock())) {
    hide();
    Q_EMIT closed();
    deleteLater();
    return;
  }
  update();
  // Readers meet a page where it comes to rest.
  if (!isMoving()) reader_->contentChanged();
}

int ShareSheetView::idOf(const SheetTarget& target) {
  return static_cast<int>(target.element) * kIdsPerElement + target.index + 1;
}

SheetTarget ShareSheetView::targetOf(int id) {
  return {static_cast<SheetElement>(id / kIdsPerElement), id % kIdsPerElement - 1};
}

QList<ButtonTarget> ShareSheetView::buttonTargets() const {
  // A closing sheet has no targets, so nothing on it answers clicks or keys during the fade out.
  if (closing_) return {};
  const ShareSheetLayout layout = sheetLayout();
  auto* self = const_cast<ShareSheetView*>(this);
  const auto make = [&](const SheetTargetRect& placed) {
    ButtonTarget target = readerTarget(layout, state_, placed);
    target.id = idOf(placed.target);
    target.action = [self, at = placed.target] { self->activate(at); };
    return target;
  };
  QList<ButtonTarget> targets;
  // First, so that everything on the card answers before it: with the menu
  // open a click anywhere but on its rows only closes it; else a click
  // outside the card dismisses the sheet.
  ButtonTarget outside = make({{SheetElement::backdrop}, layout.bounds});
  // The backdrop is never a Tab stop.
  outside.focusable = false;
  if (layout.menu) {
    outside.name = QStringLiteral("Close menu");
    outside.action = [self] {
      self->state_.shareMenuOpen = false;
      self->changed();
    };
  } else {
    QPainterPath beside;
    beside.addRect(layout.bounds);
    // Without the menu the backdrop takes only the area outside the card's rounded shape, so
    // clicks on the card never dismiss the sheet.
    outside.shape = beside.subtracted(roundedRectPath(layout.card, ShareSheetLayout::kCardRadius));
  }
  targets.append(outside);
  for (const SheetTargetRect& placed : layout.targets) {
    ButtonTarget target = make(placed);
    // The row's tiles show (and take clicks) only inside it, under its chevrons.
    if (placed.target.element == SheetElement::tile && layout.options) {
      const SocialScrollRow::Layout& row = layout.options->social;
      QPainterPath shown;
      shown.addRect(placed.rect.intersected(row.frame));
      QPainterPath chevrons;
      chevrons.addRect(row.leftChevron);
      chevrons.addRect(row.rightChevron);
      target.shape = shown.subtracted(chevrons);
      // A tile wholly outside the row's frame gets a zero-sized shape at its corner in place of an
      // empty path.
      if (target.shape.isEmpty()) target.shape.addRect(QRectF(placed.rect.topLeft(), QSizeF(0.0, 0.0)));
    }
    targets.append(target);
  }
  return targets;
}

QList<ShownText> ShareSheetView::shownTexts() const { return shownSheetTexts(sheetLayout()); }

SheetInteraction ShareSheetView::interaction() const {
  // Ids become sheet targets; the backdrop becomes none, so it never shows as hovered, pressed or
  // focused.
  const auto sheetTarget = [](std::optional<int> id) -> std::optional<SheetTarget> {
    if (!id) return std::nullopt;
    const SheetTarget target = targetOf(*id);
    return target.element == SheetElement::backdrop ? std::nullopt : std::optional<SheetTarget>(target);
  };
  const std::optional<int> focused = buttons_->focused();
  return {.hovered = sheetTarget(buttons_->hovered()),
          .pressed = sheetTarget(buttons_->pressed()),
          .focused = focused && buttons_->showsFocus(*focused) ? sheetTarget(focused) : std::nullopt};
}

void ShareSheetView::keepKeyboardOn(const SheetTarget& target) {
  const std::optional<int> focused = buttons_->focused();
  // The focus moves to `target` only when a focus ring is showing, keeping a keyboard user's place
  // while leaving mouse users alone.
  if (focused && buttons_->showsFocus(*focused)) buttons_->focusButton(idOf(target));
}

void ShareSheetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const double now = environment_.clock();
  // The spinner turns once a second and stands still when motion is turned off.
  const qreal spinnerTurn = Motion::enabled() ? std::fmod(now, 1.0) : 0.0;
  paintShareSheet(painter, sheetLayout(), state_, interaction(), presentation(), page_.progress(now), spinnerTurn);
}

void ShareSheetView::scrollError(qreal by) {
  const ShareSheetLayout layout = sheetLayout();
  if (!layout.options || !layout.options->generateLink) return;
  const qreal range = layout.options->generateLink->errorScrollRange;
  // A range of zero or less means the whole failure fits its box.
  if (range <= 0.0) return;
  // The stored scroll is brought into range before the step, as the range may have shrunk.
  // Example: range 100, stored 150, step −30 gives 70, not 100.
  state_.errorScroll = std::clamp(std::clamp(state_.errorScroll, 0.0, range) + by, 0.0, range);
  changed();
}

void ShareSheetView::wheelEvent(QWheelEvent* event) {
  const ShareSheetLayout layout = sheetLayout();
  if (closing_ || !layout.options) return;
  if (layout.options->generateLink && layout.options->generateLink->errorBox.contains(event->position())) {
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used as they are; otherwise a notch scrolls kWheelPointsPerNotch, and
    // turning the wheel up scrolls the failure back towards its start.
    scrollError(pixels.isNull() ? -event->angleDelta().y() / 120.0 * kWheelPointsPerNotch : -pixels.y());
    event->accept();
    return;
  }
  if (!layout.options->social.frame.contains(event->position())) return;
  // Scrolling by hand moves the row but not the chevrons' focus.
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  qreal delta = 0.0;
  if (!pixels.isNull()) {
    // The horizontal delta is preferred, with the vertical one as a fallback, so an ordinary wheel
    // also scrolls the row.
    delta = pixels.x() != 0 ? pixels.x() : pixels.y();
  } else {
    delta = (angle.x() != 0 ? angle.x() : angle.y()) / 120.0 * kWheelPointsPerNotch;
  }
  const SocialScrollRow row{ShareOptionsPage::socials()};
  // The offset moves from where the row is now drawn, kept between 0 and the row's largest offset;
  // the instant transition ends any chevron scroll at that point.
  state_.socialOffset =
      std::clamp(currentSocialOffset() - delta, 0.0, row.maxOffset(layout.options->social.frame.width()));
  scroll_ = Transition::instant();
  event->accept();
  changed();
}

void ShareSheetView::keyPressEvent(QKeyEvent* event) {
  if (closing_) return;
  switch (event->key()) {
    case Qt::Key_Escape:
      if (state_.shareMenuOpen) {
        state_.shareMenuOpen = false;
        // Closing the menu with Escape puts the keyboard back on the Share link button.
        keepKeyboardOn(SheetTarget{SheetElement::shareLink});
        changed();
      } else {
        dismiss();
      }
      return;
    // On the page tabs the arrows stay among them, choosing the tab they
    // reach; elsewhere they go as Tab does.
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
      const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
      // The flag is set only during this move, so a tab it chooses is announced by sayOptions
      // without its name.
      tabNamedByFocus_ = true;
      const bool alongTabs = buttons_->moveFocusAlongTabs(forward);
      tabNamedByFocus_ = false;
      // Off the tabs the arrows move the focus as Tab and Shift+Tab do.
      if (!alongTabs) buttons_->moveFocus(forward);
      return;
    }
    // A failure longer than its box scrolls by the page.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const ShareSheetLayout layout = sheetLayout();
      if (layout.options && layout.options->generateLink) {
        // A page is the height of the failure's box.
        const qreal page = layout.options->generateLink->errorBox.height();
        scrollError(event->key() == Qt::Key_PageDown ? page : -page);
      }
      return;
    }
    default:
      QWidget::keyPressEvent(event);
  }
}

bool ShareSheetView::eventFilter(QObject* watched, QEvent* event) {
  // The sheet keeps the parent's size; the event still goes on to the base filter.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void ShareSheetView::dismiss() {
  if (closing_) return;
  // An owner's dismiss handler takes the place of the sheet's own animated close.
  if (onDismiss_) {
    onDismiss_();
  } else {
    closeAnimated();
  }
}

void ShareSheetView::activate(const SheetTarget& target) {
  if (closing_) return;
  switch (target.element) {
    case SheetElement::backdrop:
    case SheetElement::close:
      dismiss();
      return;
    case SheetElement::back:
      // Going back clears a link-generation error.
      state_.generationError.reset();
      setPage(std::nullopt, kBackSeconds);
      return;
    case SheetElement::modeThisSlide:
    case SheetElement::modeSlideshow: {
      const ShareMode chosen =
          target.element == SheetElement::modeThisSlide ? ShareMode::thisSlide : ShareMode::slideshow;
      // Choosing the tab already chosen changes nothing and says nothing.
      if (state_.mode == chosen) return;
      state_.mode = chosen;
      changed();
      sayOptions(target);
      return;
    }
    case SheetElement::chevronLeft:
      stepSocial(ScrollChevron::Direction::left);
      return;
    case SheetElement::chevronRight:
      stepSocial(ScrollChevron::Direction::right);
      return;
    case SheetElement::tile:
      selectTile(target.index);
      return;
    case SheetElement::generateLink:
      generateLink();
      return;
    case SheetElement::download:
      if (onSelect_) onSelect_(ShareDestination::downloadImage, state_.mode);
      return;
    case SheetElement::copy:
      if (onSelect_) onSelect_(ShareDestination::copyImage, state_.mode);
      return;
    case SheetElement::copyLink:
      // The link is copied and announced only when one exists and a copy service is given.
      if (state_.generatedLink && environment_.services.copyText) {
        environment_.services.copyText(state_.generatedLink->link.shareURL.toString(QUrl::FullyEncoded));
        reader_->announce(kLinkCopied);
      }
      return;
    case SheetElement::shareLink:
      state_.shareMenuOpen = !state_.shareMenuOpen;
      // Opening the menu moves the keyboard to its Copy link item; the break goes on to repaint
      // the sheet.
      if (state_.shareMenuOpen) keepKeyboardOn(murmela::targetOf(LinkShareMenu::Item::copyLink));
      break;
    case SheetElement::menuCopyLink:
    case SheetElement::menuOpenInBrowser:
    case SheetElement::menuEmailLink:
      activateMenu(*menuItemOf(target));
      return;
  }
  changed();
}

// A tab that is chosen changes the options below it, out of a reader's
// sight: the reader hears the tab and what it now offers.
void ShareSheetView::sayOptions(const SheetTarget& tab) {
  // Targets come in layout order: everything after the mode tabs, except chevrons and targets that
  // cannot take focus or are disabled, is read out as offered.
  QStringList offered;
  bool pastTabs = false;
  for (const ButtonTarget& target : buttonTargets()) {
    const SheetElement element = targetOf(target.id).element;
    if (element == SheetElement::modeThisSlide || element == SheetElement::modeSlideshow) {
      pastTabs = true;
      continue;
    }
    const bool chevron = element == SheetElement::chevronLeft || element == SheetElement::chevronRight;
    if (pastTabs && !chevron && target.focusable && target.enabled) offered.append(target.name);
  }
  // A tab the focus moved onto was named by the move: only what it offers is said.
  const QString options = offered.join(QStringLiteral(", "));
  if (tabNamedByFocus_)
    reader_->announce(options);
  else if (const std::optional<ButtonTarget> chosen = buttons_->target(idOf(tab)))
    reader_->announce(chosen->name + QStringLiteral(": ") + options);
}

void ShareSheetView::activateMenu(LinkShareMenu::Item item) {
  // The menu closes and the keyboard returns to Share link before anything else, even when no link
  // exists.
  state_.shareMenuOpen = false;
  keepKeyboardOn(SheetTarget{SheetElement::shareLink});
  changed();
  if (!state_.generatedLink) return;
  const QUrl url = state_.generatedLink->link.shareURL;
  const ShareServices& services = environment_.services;
  const auto copy = [&] {
    if (!services.copyText) return;
    services.copyText(url.toString(QUrl::FullyEncoded));
    reader_->announce(kLinkCopied);
  };
  switch (item) {
    case LinkShareMenu::Item::copyLink:
      copy();
      return;
    case LinkShareMenu::Item::openInBrowser:
      // Nothing opened it: the link waits on the clipboard instead.
      if (!services.openUrl || !services.openUrl(url)) copy();
      return;
    case LinkShareMenu::Item::emailLink: {
      const std::optional<QUrl> mail = HandoffUrls::emailUrl(url);
      // The email handoff is tried only when an email URL can be built from the link; failing
      // that, the link is copied.
      if (!mail || !services.openUrl || !services.openUrl(*mail)) copy();
      return;
    }
  }
}

void ShareSheetView::stepSocial(ScrollChevron::Direction direction) {
  const SocialScrollRow row{ShareOptionsPage::socials()};
  // The focused tile steps one place in the chevron's direction.
  state_.focusedSocial = SocialScrollRow::steppedIndex(state_.focusedSocial, direction, row.socials.size());
  // The scroll starts from the offset drawn now, so a second press during a scroll does not jump.
  scrollFrom_ = currentSocialOffset();
  // The row's width is taken as the sheet's width less the card's inset on each side.
  state_.socialOffset = row.offsetShowing(state_.focusedSocial, direction, width() - 2 * ShareSheetLayout::kCardInset);
  scroll_ = Transition::startingAt(environment_.clock(), SocialScrollRow::kScrollSeconds, Easing::easeOut);
  animate();
}

}  // namespace murmela
