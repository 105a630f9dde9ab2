/*
 * Shows text that was broken into lines elsewhere in a read-only QTextEdit, and makes copies of a
 * selection give back the text the lines came from. place() walks the shown lines along the whole
 * text and records, for each line break, the run of the whole it replaced; it then shows the lines
 * and sizes the widget to them. copiedText() rebuilds a selection from that record, and
 * createMimeDataFromSelection() hands it to the clipboard and to drags. Focus changes are passed
 * on as focusChanged().
 */
#include "screens/picker/SelectableLines.h"

#include "theme/MurmelaTheme.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <cmath>

namespace murmela {

SelectableLines::SelectableLines(const QFont& font, const QColor& color, const QString& name, QWidget* parent)
    : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setTabChangesFocus(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::NoWrap);  // the lines come broken
  // With no document margin, the rectangle place() returns starts and ends exactly at the text.
  document()->setDocumentMargin(0.0);
  // Every line is centred within the width that place() sets.
  QTextOption centred = document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  document()->setDefaultTextOption(centred);
  setFont(font);
  setContentsMargins(0, 0, 0, 0);
  // The viewport paints no background, so whatever the parent draws behind the text shows through.
  viewport()->setAutoFillBackground(false);
  setPalette(selectableTextPalette(palette(), color));
  setAccessibleName(name);
}

QRectF SelectableLines::place(const QString& lines, const QString& whole, QPointF topLeft, qreal width) {
  whole_ = whole;
  // Walks the lines along the whole text: a break stands for the white
  // space it replaced, or for nothing; past a cut the whole is not followed.
  breaks_.clear();
  // `at` is the position in the whole text matching the next shown character; `following` turns
  // false at the first shown character that does not match there. Example: whole "a b/c" shown as
  // "a\nb/\nc" records " " for the first break and "" for the one after the "/".
  qsizetype at = 0;
  bool following = true;
  for (const QChar shown : lines) {
    if (shown == QLatin1Char('\n')) {
      QString replaced;
      while (following && at < whole.size() && whole.at(at).isSpace() && whole.at(at) != QLatin1Char('\n'))
        replaced += whole.at(at++);
      // When the break lands on a newline of the whole, that newline alone is what the break
      // stands for, and any spaces gathered just before it are dropped.
      if (following && at < whole.size() && whole.at(at) == QLatin1Char('\n')) replaced = whole.at(at++);
      breaks_.append(replaced);
      continue;
    }
    // A mismatch, such as the ellipsis of a cut, stops the walk; every later break is then
    // recorded as an empty string.
    if (following && at < whole.size() && whole.at(at) == shown)
      ++at;
    else
      following = false;
  }
  setPlainText(lines);
  // Setting the text width before reading the size measures the height at the width the lines are
  // shown in; the height is rounded up to whole pixels.
  document()->setTextWidth(width);
  const QRectF rect(topLeft, QSizeF(width, std::ceil(document()->size().height())));
  setGeometry(rect.toAlignedRect());
  return rect;
}

QString SelectableLines::copiedText() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return {};
  const QString shown = toPlainText();
  // A selection of all shown text gives the whole text, including any part a cut left out.
  if (cursor.selectionStart() == 0 && cursor.selectionEnd() >= shown.size()) return whole_;
  // Counting the newlines before the selection start gives the index in breaks_ of the first break
  // inside the selection.
  qsizetype breakIndex = shown.left(cursor.selectionStart()).count(QLatin1Char('\n'));
  QString copied;
  for (const QChar character : cursor.selection().toPlainText()) {
    if (character != QLatin1Char('\n')) {
      copied += character;
      continue;
    }
    // A break with no entry in breaks_ is copied as the newline itself.
    copied += breakIndex < breaks_.size() ? breaks_.at(breakIndex) : QString(character);
    ++breakIndex;
  }
  return copied;
}

QMimeData* SelectableLines::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(copiedText());
  return data;
}

void SelectableLines::focusInEvent(QFocusEvent* event) {
  // The base handler runs first, so whoever listens to focusChanged already sees the new focus
  // state.
  QTextEdit::focusInEvent(event);
  Q_EMIT focusChanged();
}

void SelectableLines::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  Q_EMIT focusChanged();
}

}  // namespace murmela
