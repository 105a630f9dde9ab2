#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextEdit>

class QMimeData;
class QPainter;
class QPainterPath;

namespace murmela {

struct TextLayout;

// Read-only text the user selects and copies, with the keyboard as with the
// mouse (Tab stops on it; the keys then move the caret and select): the one
// such widget of every screen and sheet that shows an error or a path. It
// draws no background and no box; the widget behind it draws the keyboard's
// ring (paintFocusRing) and is repainted as the keyboard comes and goes.
//
// It shows a text in one of three ways:
// - the lines of a kit layout, each line where the layout's own painting
//   puts it (its spacing, its baseline);
// - lines made some other way, at the font's own spacing;
// - the whole text, wrapped to the widget's box by the widget itself and
//   scrolling when it is longer, with a thin painted indicator at its right
//   edge instead of a scroll bar.
// Lines given are a drawing of a whole text: broken where the box is full,
// perhaps cut with an ellipsis. A copy gives the text they were made from (a
// line break of the drawing stands for the white space it took the place
// of, or for nothing; the cut for the rest of the text), and so do screen
// readers, whose lines are the text's own, never the drawn ones.
class SelectableText : public QTextEdit {
  Q_OBJECT

 public:
  // The ring of a text without a box of its own, just outside its lines.
  static constexpr qreal kRingMargin = 2.0;
  static constexpr qreal kRingRadius = 4.0;
  static constexpr qreal kIndicatorWidth = 3.0;
  static constexpr qreal kIndicatorInset = 3.0;
  static constexpr qreal kIndicatorOpacity = 0.35;

  SelectableText(const QFont& font, const QColor& color, const QString& name, QWidget* parent = nullptr);

  // Shows the lines of `layout` (a kit layout of `whole`) centred in `width`
  // from `topLeft`, each where the layout would paint it there; returns the
  // box the layout takes. The same again leaves the caret and a selection.
  QRectF place(const TextLayout& layout, const QString& whole, QPointF topLeft, qreal width);
  // Shows `lines` (made of `whole`) centred in `width` from `topLeft`, at the
  // font's own line spacing; returns the box they take.
  QRectF place(const QString& lines, const QString& whole, QPointF topLeft, qreal width);
  // Shows `whole` from the top left of the widget's box (the caller sets
  // it), wrapped inside `padding`, scrolling when it is longer.
  void showWrapped(const QString& whole, qreal padding);

  const QString& wholeText() const { return whole_; }
  // What a copy of the selection gives.
  QString copiedText() const;
  // Where a position in the lines shown stands in the whole text (UTF-16
  // units both), and the position shown that stands for a place in the whole.
  qsizetype wholeOffset(int shownPosition) const;
  int shownPosition(qsizetype wholeOffset) const;

  // Each line as the widget draws it: its box (ascent to descent) and
  // baseline, in the parent's coordinates.
  struct DrawnLine {
    QRectF box;
    qreal baseline = 0.0;
  };
  QList<DrawnLine> drawnLines() const;

  // The kit's focus ring while the text has the keyboard: around the lines
  // it was placed at, or around the box the widget behind draws for it (in
  // that widget's coordinates).
  void paintFocusRing(QPainter& painter) const;
  void paintFocusRing(QPainter& painter, const QPainterPath& box) const;
  // The scroll indicator's rectangle in the viewport; empty while everything shows.
  QRectF indicatorRect() const;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Whether the widget shows these lines of `whole` there already.
  bool shows(const QString& lines, const QString& whole, QPointF topLeft, qreal width) const;
  // Shows `lines` and follows them along `whole`.
  void showLines(const QString& lines, const QString& whole);
  // Places the widget over `size` from `topLeft` (in the parent's coordinates).
  void placeDocument(QPointF topLeft, QSizeF size);

  QString whole_;
  QList<qsizetype> wholeAt_;  // for each position shown, its place in the whole; empty: the whole is shown
  QRectF placed_;             // the box of the lines, in the parent's coordinates
};

}  // namespace murmela
