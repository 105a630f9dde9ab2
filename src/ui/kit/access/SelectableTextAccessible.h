#pragma once

#include "kit/access/PlainTextAccessible.h"

#include <QString>

#include <memory>

namespace murmela {

class SelectableText;

// The screen-reader face of the kit's selectable text, in place of Qt's own
// (which gives the lines the widget draws): read-only text whose characters
// are the whole text the lines were made from, and whose lines are that
// text's own. A reader that says the caret's line as the text takes the
// keyboard (Orca does) says a wrapped error or path whole, once, not the
// drawn line it starts with. The caret and the selection are told in the
// whole text's characters (see PlainTextAccessible).
class SelectableTextAccessible : public PlainTextAccessible {
 public:
  explicit SelectableTextAccessible(SelectableText* text);

  using PlainTextAccessible::text;
  QString text(QAccessible::Text which) const override;
  QAccessible::State state() const override;
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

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

  // Qt tells a change of such a text in the lines shown (changesShownLines):
  // readers are told instead of one change of the whole text from what they
  // last had, and of none when they have it already (null).
  static bool changesShownLines(QAccessibleEvent* event);
  static std::unique_ptr<QAccessibleEvent> wholeTextChange(QAccessibleEvent* event);

 private:
  SelectableText* edit() const;
  // A position shown, in the whole text's characters, and back.
  int toCharacters(int shownPosition) const;
  int toShown(int characters) const;
  QString readable() const override;

  QString told_;  // the whole text readers were last told of
};

}  // namespace murmela
