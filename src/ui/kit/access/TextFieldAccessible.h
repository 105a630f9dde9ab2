#pragma once

#include "kit/access/PlainTextAccessible.h"

#include <memory>

class QLineEdit;

namespace murmela {

// The screen-reader face of a one-line text field, in place of Qt's own
// (whose word lookup at the end of the text never returns in Qt 6.4): its
// text, caret and selection, editing, and the text around any offset (see
// PlainTextAccessible). The field's own text events carry Qt's UTF-16
// positions; inCharacters() tells them again in characters on their way to
// readers.
class TextFieldAccessible : public PlainTextAccessible, public QAccessibleEditableTextInterface {
 public:
  explicit TextFieldAccessible(QLineEdit* field);

  using PlainTextAccessible::text;
  QString text(QAccessible::Text which) const override;
  void setText(QAccessible::Text which, const QString& text) override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // QAccessibleTextInterface
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int startIndex, int endIndex) override;

  // QAccessibleEditableTextInterface
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

  // A text event of a field (caret, selection, an edit) told in
  // characters; none when the event is not a field's or its text has no
  // character beyond one UTF-16 unit.
  static std::unique_ptr<QAccessibleEvent> inCharacters(QAccessibleEvent* event);

 private:
  QLineEdit* field() const;
  int toCharacters(qsizetype units) const;
  int toUnits(int characters) const;
  // The text a reader may have: none while the field hides what is typed.
  QString readable() const override;
};

}  // namespace murmela
