/*
 * Gives Qt an accessibility interface for each object the kit draws itself: the application, line
 * edits, selectable texts, a marked frame, and any widget that owns a PaintedReader as a direct
 * child. The factory and the event rewriter are installed together and once, whoever calls first.
 */
#include "kit/access/PaintedAccessibleFactory.h"

#include "kit/access/AccessibleEvents.h"
#include "kit/access/ApplicationAccessible.h"
#include "kit/access/ApplicationFrameAccessible.h"
#include "kit/access/PaintedListAccessible.h"
#include "kit/access/PaintedReader.h"
#include "kit/access/PaintedWidgetAccessible.h"
#include "kit/access/SelectableTextAccessible.h"
#include "kit/access/TextFieldAccessible.h"
#include "kit/controls/SelectableText.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace murmela {
namespace {

const char* const kApplicationFrame = "murmelaApplicationFrame";

// The checks run in order, so a line edit or selectable text never becomes a frame or painted
// widget; nullptr leaves the object to Qt's other factories and its own interfaces.
QAccessibleInterface* paintedFactory(const QString&, QObject* object) {
  if (object && object == qApp) return new ApplicationAccessible;
  if (!object || !object->isWidgetType()) return nullptr;
  if (auto* field = qobject_cast<QLineEdit*>(object)) return new TextFieldAccessible(field);
  if (auto* text = qobject_cast<SelectableText*>(object)) return new SelectableTextAccessible(text);
  if (object->property(kApplicationFrame).toBool()) return new ApplicationFrameAccessible(static_cast<QWidget*>(object));
  // Only a direct child counts, so a reader inside a nested widget does not make its ancestors
  // painted.
  auto* reader = object->findChild<PaintedReader*>(QString(), Qt::FindDirectChildrenOnly);
  if (!reader) return nullptr;
  // A reader whose role is List makes the widget a list; any other role gets the plain painted
  // interface.
  if (reader->role() == QAccessible::List) return new PaintedListAccessible(static_cast<QWidget*>(object), reader);
  return new PaintedWidgetAccessible(static_cast<QWidget*>(object), reader);
}

}  // namespace

void installPaintedAccessibility() {
  // A function-local static initializer runs once, even if several threads get here first
  // together.
  static const bool installed = [] {
    QAccessible::installFactory(paintedFactory);
    installAccessibleEventRewriter();
    return true;
  }();
  Q_UNUSED(installed);
}

void exposeAsApplicationFrame(QWidget* window) {
  installPaintedAccessibility();
  // paintedFactory reads this property when it builds the window's interface, so it must be set
  // before that happens.
  window->setProperty(kApplicationFrame, true);
}

}  // namespace murmela
