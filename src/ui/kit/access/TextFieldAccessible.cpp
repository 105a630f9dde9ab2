/*
 * Gives screen readers a one-line field's text, caret, selection and editing in characters rather
 * than Qt's UTF-16 units: offsets going out pass through toCharacters() and offsets coming in pass
 * through toUnits(), both measured against the field's current text. While the field hides what is
 * typed, readable() is empty, the value is stars and no character has a rectangle. Edits from
 * readers are made by selecting the range and inserting over it, as typing would. inCharacters()
 * rebuilds the field's own text events with their positions counted the same way.
 */
#include "kit/access/TextFieldAccessible.h"

#include <QFontMetricsF>
#include <QLineEdit>

#include <algorithm>

namespace murmela {
namespace {

bool hasSurrogates(QStringView text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar unit) { return unit.isSurrogate(); });
}

}  // namespace

std::unique_ptr<QAccessibleEvent> TextFieldAccessible::inCharacters(QAccessibleEvent* event) {
  const auto* field = qobject_cast<QLineEdit*>(event->object());
  // With no surrogate, each character is one unit and Qt's positions already count characters, so
  // null leaves the original event to stand.
  if (!field || !hasSurrogates(field->text())) return nullptr;
  const QString text = field->text();
  QAccessibleInterface* iface = event->accessibleInterface();
  if (!iface) return nullptr;
  // A character beyond the first plane takes two units. In "a", that character, then "b", a caret
  // after "b" sits at unit 4 but at character 3.
  const auto points = [&](int units) { return charactersBefore(text, units); };
  // What comes before a change stands unchanged in the text after it, so
  // the field's text now counts the characters before its position.
  std::unique_ptr<QAccessibleTextCursorEvent> told;
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
      // The caret's position is set below, converted like every other kind's.
      told = std::make_unique<QAccessibleTextCursorEvent>(iface, 0);
      break;
    case QAccessible::TextSelectionChanged: {
      const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
      told = std::make_unique<QAccessibleTextSelectionEvent>(iface, points(selection->selectionStart()),
                                                             points(selection->selectionEnd()));
      break;
    }
    case QAccessible::TextInserted: {
      const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      told = std::make_unique<QAccessibleTextInsertEvent>(iface, points(inserted->changePosition()),
                                                          inserted->textInserted());
      break;
    }
    case QAccessible::TextRemoved: {
      const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
      told = std::make_unique<QAccessibleTextRemoveEvent>(iface, points(removed->changePosition()),
                                                          removed->textRemoved());
      break;
    }
    case QAccessible::TextUpdated: {
      const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
      told = std::make_unique<QAccessibleTextUpdateEvent>(iface, points(updated->changePosition()),
                                                          updated->textRemoved(), updated->textInserted());
      break;
    }
    default:
      return nullptr;
  }
  // Every kind handled here derives from the cursor event, so the cast holds for each. Any other
  // kind has already returned.
  told->setCursorPosition(points(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition()));
  return told;
}

TextFieldAccessible::TextFieldAccessible(QLineEdit* field) : PlainTextAccessible(field, QAccessible::EditableText) {
  addControllingSignal(QStringLiteral("textChanged(QString)"));
  addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* TextFieldAccessible::field() const { return static_cast<QLineEdit*>(widget()); }

QString TextFieldAccessible::readable() const {
  // Only a field in Normal echo mode gives its text to characterRect() and the text around an
  // offset.
  return field()->echoMode() == QLineEdit::Normal ? field()->text() : QString();
}

QString TextFieldAccessible::text(QAccessible::Text which) const {
  if (which == QAccessible::Value) {
    if (field()->echoMode() == QLineEdit::Normal) return field()->text();
    // Password-like modes give one star per character, so a reader can tell the length but not the
    // content. NoEcho gives nothing.
    if (field()->echoMode() != QLineEdit::NoEcho) return QString(characterCount(), u'*');
    return {};
  }
  return PlainTextAccessible::text(which);
}

void TextFieldAccessible::setText(QAccessible::Text which, const QString& text) {
  if (which != QAccessible::Value) {
    PlainTextAccessible::setText(which, text);
    return;
  }
  // Goes through replaceText(), so a read-only field is left unchanged and the change is told as
  // an edit.
  replaceText(0, characterCount(), text);
}

QAccessible::State TextFieldAccessible::state() const {
  QAccessible::State state = PlainTextAccessible::state();
  if (field()->isReadOnly())
    state.readOnly = true;
  else
    state.editable = true;
  // Set for every mode but Normal, NoEcho included.
  state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
  state.selectableText = true;
  return state;
}

void* TextFieldAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return PlainTextAccessible::interface_cast(type);
}

int TextFieldAccessible::toCharacters(qsizetype units) const { return charactersBefore(field()->text(), units); }

int TextFieldAccessible::toUnits(int characters) const {
  return static_cast<int>(unitsBefore(field()->text(), characters));
}

void TextFieldAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // Zeroed first, so a caller sees an empty range for any index but 0 or when nothing is selected.
  if (selectionIndex != 0 || !field()->hasSelectedText()) return;
  *startOffset = toCharacters(field()->selectionStart());
  *endOffset = toCharacters(field()->selectionEnd());
}

int TextFieldAccessible::selectionCount() const { return field()->hasSelectedText() ? 1 : 0; }

void TextFieldAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) field()->deselect();
}

void TextFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  const int size = characterCount();
  // Clamped in characters before converting, so an offset past the end lands on the end.
  const int start = toUnits(std::clamp(startOffset, 0, size));
  const int end = toUnits(std::clamp(endOffset, 0, size));
  field()->setSelection(start, end - start);
}

int TextFieldAccessible::cursorPosition() const { return toCharacters(field()->cursorPosition()); }

void TextFieldAccessible::setCursorPosition(int position) { field()->setCursorPosition(toUnits(position)); }

int TextFieldAccessible::characterCount() const { return toCharacters(field()->text().size()); }

QRect TextFieldAccessible::characterRect(int character) const {
  const QString all = readable();
  // A hidden field's readable text is empty, so every offset gives an empty rectangle.
  if (character < 0 || character >= charactersBefore(all, all.size())) return {};
  const qsizetype offset = unitsBefore(all, character);
  const qsizetype units = unitsBefore(all, character + 1) - offset;
  // The caret's place is known; a character stands off it by the width of
  // the text between them (the field may have scrolled).
  const QRectF caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
  const QFontMetricsF metrics(field()->font());
  // Keeps left() within the text being measured.
  const qsizetype caretAt = std::min<qsizetype>(field()->cursorPosition(), all.size());
  // With the caret's centre at x=40, a width of 10 for the text before the character and 30 for
  // the text before the caret, the character's left edge is 40 + 10 − 30 = 20.
  const qreal left = caret.center().x() + metrics.horizontalAdvance(all.left(offset)) -
                     metrics.horizontalAdvance(all.left(caretAt));
  const qreal width = metrics.horizontalAdvance(all.mid(offset, units));
  const QRect local = QRectF(left, caret.top(), width, caret.height()).toAlignedRect();
  // Readers take screen coordinates.
  return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int TextFieldAccessible::offsetAtPoint(const QPoint& point) const {
  return toCharacters(field()->cursorPositionAt(field()->mapFromGlobal(point)));
}

void TextFieldAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // Moving to the end first and then to the start leaves the caret at the start, with the field
  // scrolled so that the start shows.
  field()->setCursorPosition(toUnits(endIndex));
  field()->setCursorPosition(toUnits(startIndex));
}

void TextFieldAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

void TextFieldAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextFieldAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  // Read-only fields ignore edits from readers.
  if (field()->isReadOnly()) return;
  const int size = characterCount();
  startOffset = std::clamp(startOffset, 0, size);
  // The end is never before the start, so a reversed range becomes an insertion at the start.
  endOffset = std::clamp(endOffset, startOffset, size);
  // As typing does: through the field's own editing (its length limit and
  // undo), and told as an edit, so whoever follows what the user types sees it.
  const int start = toUnits(startOffset);
  field()->setSelection(start, toUnits(endOffset) - start);
  // The insertion replaces the selection; an empty text therefore deletes it.
  field()->insert(text);
}

}  // namespace murmela
