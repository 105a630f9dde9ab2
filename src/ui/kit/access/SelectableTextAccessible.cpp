/*
 * Shows a SelectableText to screen readers as read-only, selectable, multi-line text whose content
 * is the widget's whole text, while the caret, selection and geometry are positions in the
 * widget's shown document. toCharacters and toShown convert between the two through wholeOffset
 * and shownPosition. told_ holds the whole text readers last heard, and wholeTextChange turns a
 * text event on such a widget into one update from told_ to the current text.
 */
#include "kit/access/SelectableTextAccessible.h"

#include "kit/controls/SelectableText.h"

#include <QTextCursor>

#include <algorithm>

namespace murmela {

SelectableTextAccessible::SelectableTextAccessible(SelectableText* text)
    : PlainTextAccessible(text, QAccessible::EditableText), told_(text->wholeText()) {}

SelectableText* SelectableTextAccessible::edit() const { return static_cast<SelectableText*>(widget()); }

QString SelectableTextAccessible::text(QAccessible::Text which) const {
  if (which == QAccessible::Value) return edit()->wholeText();
  return PlainTextAccessible::text(which);
}

QAccessible::State SelectableTextAccessible::state() const {
  QAccessible::State state = PlainTextAccessible::state();
  state.readOnly = true;
  state.selectableText = true;
  state.multiLine = true;
  return state;
}

int SelectableTextAccessible::toCharacters(int shownPosition) const {
  // A shown position becomes a UTF-16 offset in the whole text first, then a character count.
  return charactersBefore(edit()->wholeText(), edit()->wholeOffset(shownPosition));
}

int SelectableTextAccessible::toShown(int characters) const {
  const QString& whole = edit()->wholeText();
  const int size = charactersBefore(whole, whole.size());
  // Clamped first, so -5 lands on the start and a count past the end lands on the end.
  return edit()->shownPosition(unitsBefore(whole, std::clamp(characters, 0, size)));
}

void SelectableTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const QTextCursor cursor = edit()->textCursor();
  // Only index 0 exists. Without a selection both bounds stay 0, and selectionStart is never after
  // selectionEnd, so a backward selection is reported in order.
  if (selectionIndex != 0 || !cursor.hasSelection()) return;
  *startOffset = toCharacters(cursor.selectionStart());
  *endOffset = toCharacters(cursor.selectionEnd());
}

int SelectableTextAccessible::selectionCount() const { return edit()->textCursor().hasSelection() ? 1 : 0; }

void SelectableTextAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex != 0) return;
  QTextCursor cursor = edit()->textCursor();
  cursor.clearSelection();
  edit()->setTextCursor(cursor);
}

void SelectableTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  QTextCursor cursor = edit()->textCursor();
  cursor.setPosition(toShown(startOffset));
  // The anchor goes to startOffset and the caret to endOffset, so an end before the start makes a
  // backward selection.
  cursor.setPosition(toShown(endOffset), QTextCursor::KeepAnchor);
  edit()->setTextCursor(cursor);
}

int SelectableTextAccessible::cursorPosition() const { return toCharacters(edit()->textCursor().position()); }

void SelectableTextAccessible::setCursorPosition(int position) {
  QTextCursor cursor = edit()->textCursor();
  cursor.setPosition(toShown(position));
  edit()->setTextCursor(cursor);
}

QString SelectableTextAccessible::readable() const { return edit()->wholeText(); }

int SelectableTextAccessible::characterCount() const {
  const QString& whole = edit()->wholeText();
  return charactersBefore(whole, whole.size());
}

QRect SelectableTextAccessible::characterRect(int offset) const {
  // The end offset has no character and gets an empty rect.
  if (offset < 0 || offset >= characterCount()) return {};
  QTextCursor cursor = edit()->textCursor();
  cursor.setPosition(toShown(offset));
  const QRect caret = edit()->cursorRect(cursor);
  cursor.movePosition(QTextCursor::NextCharacter);
  const QRect next = edit()->cursorRect(cursor);
  // The character runs to the next one's caret on its line; a character
  // the drawing does not show (a space it broke the line at) is a caret wide.
  const int width = next.top() == caret.top() ? std::max(1, next.left() - caret.left()) : caret.width();
  // A caret at x 10 with the next at x 17 on one line gives a width of 7. The rect is
  // viewport-local until mapped to the screen.
  const QRect local(caret.left(), caret.top(), width, caret.height());
  return QRect(edit()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int SelectableTextAccessible::offsetAtPoint(const QPoint& point) const {
  const QPoint local = edit()->viewport()->mapFromGlobal(point);
  // A point outside the viewport answers -1, not the nearest character.
  if (!edit()->viewport()->rect().contains(local)) return -1;
  return toCharacters(edit()->cursorForPosition(local).position());
}

void SelectableTextAccessible::scrollToSubstring(int startIndex, int endIndex) {
  QTextCursor cursor = edit()->textCursor();
  // The end is scrolled to first and the start last, so the start is in view when the range is
  // taller than the viewport. The caret is left at startIndex with no selection.
  cursor.setPosition(toShown(endIndex));
  edit()->setTextCursor(cursor);
  edit()->ensureCursorVisible();
  cursor.setPosition(toShown(startIndex));
  edit()->setTextCursor(cursor);
  edit()->ensureCursorVisible();
}

bool SelectableTextAccessible::changesShownLines(QAccessibleEvent* event) {
  const QAccessible::Event type = event->type();
  return (type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated) &&
         qobject_cast<SelectableText*>(event->object());
}

std::unique_ptr<QAccessibleEvent> SelectableTextAccessible::wholeTextChange(QAccessibleEvent* event) {
  auto* face = dynamic_cast<SelectableTextAccessible*>(event->accessibleInterface());
  // Null when the interface is not a SelectableTextAccessible or readers already heard this text,
  // so a second call for one change yields nothing.
  if (!face || face->told_ == face->edit()->wholeText()) return nullptr;
  // Replaces the whole old text from position 0, however little changed. The caller owns the
  // event.
  auto told = std::make_unique<QAccessibleTextUpdateEvent>(face, 0, face->told_, face->edit()->wholeText());
  told->setCursorPosition(face->cursorPosition());
  face->told_ = face->edit()->wholeText();
  return told;
}

}  // namespace murmela
