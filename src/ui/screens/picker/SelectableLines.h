#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextEdit>

class QMimeData;

namespace murmela {

// Read-only text the user selects and copies, with the keyboard as with the
// mouse (Tab stops on it; the keys then move the caret and select). It shows
// the lines a drawing made of a text, broken where the box is full and
// perhaps cut with an ellipsis, and copies the text they were made from: a
// selection of everything gives the whole text, and a line break of the
// drawing's copies as what it took the place of (a space, or nothing where
// it came after a folder's "/"). Readers see read-only text, not a label.
class SelectableLines : public QTextEdit {
  Q_OBJECT

 public:
  SelectableLines(const QFont& font, const QColor& color, const QString& name, QWidget* parent = nullptr);

  // Shows `lines`, made from `whole`, centred from `topLeft` in `width`;
  // returns the rectangle the lines take.
  QRectF place(const QString& lines, const QString& whole, QPointF topLeft, qreal width);
  const QString& wholeText() const { return whole_; }
  // What a copy of the selection gives.
  QString copiedText() const;

 Q_SIGNALS:
  // The keyboard came or went: whoever draws the ring around it draws again.
  void focusChanged();

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString whole_;
  QList<QString> breaks_;  // what each line break shown stands for in the whole
};

}  // namespace murmela
