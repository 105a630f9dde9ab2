#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <QStringView>

namespace murmela {

// What the kit's text interfaces share (a field's, a selectable text's): a
// plain text that screen readers read by character (grapheme cluster), word,
// sentence (as ICU breaks them) or line, as one run without attributes (a
// reader splitting a line by runs drops a character of an empty one).
//
// Offsets count characters (code points), as AT-SPI does, where Qt counts
// UTF-16 units: an emoji is one character to a reader. A line is the text's
// own: it runs up to and with a line break of the text, however a drawing
// wraps it; a text without one is one line. A word runs from one word start
// to the next (the spaces and punctuation after it included), as AT-SPI's
// WORD_START has it. At the end of the text the character there is empty
// and the word, sentence or line is the last one; an offset past the text
// answers an empty text at -1 (-1 asks for the end, -2 for the caret).
class PlainTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  PlainTextAccessible(QWidget* widget, QAccessible::Role role);

  using QAccessibleWidget::text;
  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(int startOffset, int endOffset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  QString attributes(int offset, int* startOffset, int* endOffset) const override;
  // One selection at most: adding one sets it.
  void addSelection(int startOffset, int endOffset) override;

  // The characters of `text` before the UTF-16 position `units`, and the
  // UTF-16 position `characters` characters into it (its size past the end).
  static int charactersBefore(QStringView text, qsizetype units);
  static qsizetype unitsBefore(QStringView text, int characters);

 protected:
  // The text readers are given.
  virtual QString readable() const = 0;

 private:
  enum class Side { before, at, after };
  QString around(int offset, QAccessible::TextBoundaryType type, Side side, int* startOffset, int* endOffset) const;
};

}  // namespace murmela
