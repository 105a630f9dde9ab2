/*
 * Sits as Qt's accessibility update handler: each event goes through rewrite(), which swaps it for
 * a rewritten one, drops it or lets it pass, and forward() then picks where it ends up. The single
 * rewriter is built on the first call to installed(), which installs the handler and keeps the
 * handler it displaced as previous_. Focus events are told once per event-loop turn through
 * focusTold_, which a zero-delay timer clears.
 */
#include "kit/access/AccessibleEventRewriter.h"

#include "kit/access/PaintedWidgetAccessible.h"
#include "kit/access/SelectableTextAccessible.h"
#include "kit/access/TextFieldAccessible.h"

#include <QTimer>
#include <QWidget>

namespace murmela {
namespace {

// A test's sink; null while events go to readers.
AccessibleEventSink eventSink = nullptr;

}  // namespace

void setAccessibleEventSink(AccessibleEventSink sink) { eventSink = sink; }

bool readersListen() { return eventSink || QAccessible::isActive(); }

AccessibleEventRewriter& AccessibleEventRewriter::installed() {
  // installUpdateHandler returns the handler it replaces, which becomes previous_; the
  // function-local static makes this happen once.
  static AccessibleEventRewriter rewriter(QAccessible::installUpdateHandler(rewriteAccessibleEvent));
  return rewriter;
}

void installAccessibleEventRewriter() { AccessibleEventRewriter::installed(); }

void rewriteAccessibleEvent(QAccessibleEvent* event) { AccessibleEventRewriter::installed().rewrite(event); }

void AccessibleEventRewriter::forward(QAccessibleEvent* event) {
  // A sink takes every event, so a test sees them without a reader and without the previous
  // handler.
  if (eventSink) return eventSink(event);
  if (previous_) return previous_(event);
  // Qt's own handling runs only while no handler is installed: whatever is
  // installed now (this rewriter, or a handler put in front of it since) is
  // put back after it.
  const QAccessible::UpdateHandler above = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(above);
}

void AccessibleEventRewriter::rewrite(QAccessibleEvent* event) {
  // A text field event recounted in characters is sent instead of Qt's; the original is not
  // forwarded.
  if (const std::unique_ptr<QAccessibleEvent> told = TextFieldAccessible::inCharacters(event))
    return forward(told.get());
  // A change in the shown lines is replaced by a whole-text change, or dropped when none is made.
  if (SelectableTextAccessible::changesShownLines(event)) {
    if (const std::unique_ptr<QAccessibleEvent> told = SelectableTextAccessible::wholeTextChange(event))
      forward(told.get());
    return;
  }
  if (event->type() == QAccessible::Focus) return rewriteFocus(event);
  forward(event);
}

void AccessibleEventRewriter::rewriteFocus(QAccessibleEvent* event) {
  QAccessibleInterface* target = event->accessibleInterface();
  // Only a focus on the widget itself (child below zero) moves to the item that shows the ring.
  if (auto* widget = qobject_cast<QWidget*>(event->object()); widget && event->child() < 0)
    if (PaintedWidgetAccessible* painted = PaintedWidgetAccessible::of(widget))
      if (QAccessibleInterface* ring = painted->readerFocusItem()) target = ring;
  if (!target) return forward(event);
  const QAccessible::Id id = QAccessible::uniqueId(target);
  // The same item already told this turn is not told again.
  if (id == focusTold_) return;
  focusTold_ = id;
  if (!turnEndPosted_) {
    turnEndPosted_ = true;
    // The zero-delay timer runs at the next turn and forgets the told focus, so a later focus on
    // the same item is heard.
    QTimer::singleShot(0, [this] {
      turnEndPosted_ = false;
      focusTold_ = 0;
    });
  }
  // Unmoved, the original event passes on; moved, a new focus event on the ring's item is sent in
  // its place.
  if (target == event->accessibleInterface()) return forward(event);
  QAccessibleEvent moved(target, QAccessible::Focus);
  forward(&moved);
}

}  // namespace murmela
