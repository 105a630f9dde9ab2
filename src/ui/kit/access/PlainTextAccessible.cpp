/*
 * Answers screen readers' text questions about the plain text that readable() gives. Offsets come
 * in as characters, become UTF-16 positions through unitsBefore, are matched against the boundary
 * list that piecesOf builds for the asked kind, and go back out through charactersBefore. around()
 * serves the three textXOffset calls: it finds the piece holding the offset, then its neighbour in
 * the same list. The subclass supplies readable(), cursorPosition(), characterCount() and
 * setSelection().
 */
#include "kit/access/PlainTextAccessible.h"

#include "common/UnicodeText.h"

#include <QList>

#include <algorithm>

namespace murmela {
namespace {

bool breaksLine(QChar character) {
  return character == QLatin1Char('\n') || character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

// The offsets where the text's own lines begin, 0 and the size included.
QList<qsizetype> lineStarts(QStringView text) {
  // A break in the last unit starts no new line, so "ab\n" gives {0, 3}, one line that holds its
  // break, and "ab\ncd" gives {0, 3, 5}. An empty text gives {0}.
  QList<qsizetype> starts{0};
  for (qsizetype at = 0; at + 1 < text.size(); ++at)
    if (breaksLine(text[at])) starts.append(at + 1);
  if (!text.isEmpty()) starts.append(text.size());
  return starts;
}

// The offsets where the pieces of one kind begin, 0 and the size included.
QList<qsizetype> piecesOf(QStringView text, QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::CharBoundary:
      return UnicodeText::graphemeBoundaries(text);
    case QAccessible::WordBoundary:
      return UnicodeText::wordStarts(text);
    case QAccessible::SentenceBoundary:
      return UnicodeText::sentenceStarts(text);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
      return lineStarts(text);
    default:  // no boundary at all: the whole text
      return text.isEmpty() ? QList<qsizetype>{0} : QList<qsizetype>{0, text.size()};
  }
}

struct Span {
  qsizetype start = 0;
  qsizetype end = 0;
};

}  // namespace

PlainTextAccessible::PlainTextAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

void* PlainTextAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// Counts every unit except the low half of a surrogate pair, so "a" followed by an emoji (three
// units) is two characters. A lone surrogate still counts as one.
int PlainTextAccessible::charactersBefore(QStringView text, qsizetype units) {
  units = std::clamp<qsizetype>(units, 0, text.size());
  int characters = 0;
  for (qsizetype at = 0; at < units; ++at)
    if (!text[at].isLowSurrogate() || at == 0 || !text[at - 1].isHighSurrogate()) ++characters;
  return characters;
}

// Steps over a surrogate pair at once, so two characters into "a" plus an emoji is unit 3. Counts
// past the end stop at the size, and counts of zero or less give 0.
qsizetype PlainTextAccessible::unitsBefore(QStringView text, int characters) {
  qsizetype at = 0;
  for (; characters > 0 && at < text.size(); --characters)
    at += text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
  return at;
}

// An end that is negative or past the text reads to the end, and the start is clamped into [0,
// end], so text(3, 1) is empty rather than reversed.
QString PlainTextAccessible::text(int startOffset, int endOffset) const {
  const QString all = readable();
  const int size = charactersBefore(all, all.size());
  if (endOffset < 0 || endOffset > size) endOffset = size;
  startOffset = std::clamp(startOffset, 0, endOffset);
  const qsizetype start = unitsBefore(all, startOffset);
  return all.mid(start, unitsBefore(all, endOffset) - start);
}

QString PlainTextAccessible::around(int offset, QAccessible::TextBoundaryType type, Side side, int* startOffset,
                                    int* endOffset) const {
  const QString all = readable();
  const qsizetype size = all.size();
  if (offset == -2) offset = cursorPosition();
  if (offset == -1) offset = charactersBefore(all, size);
  *startOffset = *endOffset = -1;
  if (offset < 0 || offset > charactersBefore(all, size)) return {};
  const qsizetype unit = unitsBefore(all, offset);

  const QList<qsizetype> starts = piecesOf(all, type);
  // The piece holding the offset: at the very end, an empty character or the last piece.
  const qsizetype index = std::upper_bound(starts.cbegin(), starts.cend(), unit) - starts.cbegin() - 1;
  // With "ab\ncd" and lines, starts are {0, 3, 5}. Unit 4 finds index 1, giving [3, 5). Unit 5
  // finds the last start, so the fallback gives [3, 5) again, while a character boundary gives the
  // empty [5, 5).
  Span at{unit, unit};
  if (index + 1 < starts.size())
    at = {starts[index], starts[index + 1]};
  else if (type != QAccessible::CharBoundary && starts.size() >= 2)
    at = {starts[starts.size() - 2], size};

  Span piece = at;
  if (side == Side::before) {
    // The piece before ends where this one begins. The first piece has none and answers [0, 0).
    // The empty end character begins at the size, which is in the list, so before it comes the
    // last character.
    const qsizetype found = starts.indexOf(at.start);
    piece = found > 0 ? Span{starts[found - 1], at.start} : Span{0, 0};
  } else if (side == Side::after) {
    // The piece after begins where this one ends. Past the last piece it is the empty [size,
    // size).
    const qsizetype found = starts.indexOf(at.end);
    piece = found >= 0 && found + 1 < starts.size() ? Span{at.end, starts[found + 1]} : Span{size, size};
  }
  *startOffset = charactersBefore(all, piece.start);
  *endOffset = charactersBefore(all, piece.end);
  return all.mid(piece.start, piece.end - piece.start);
}

QString PlainTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                              int* endOffset) const {
  return around(offset, boundaryType, Side::before, startOffset, endOffset);
}

QString PlainTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const {
  return around(offset, boundaryType, Side::after, startOffset, endOffset);
}

QString PlainTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
  return around(offset, boundaryType, Side::at, startOffset, endOffset);
}

QString PlainTextAccessible::attributes(int, int* startOffset, int* endOffset) const {
  // One run without attributes over the whole text, whatever the offset.
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

void PlainTextAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

}  // namespace murmela
