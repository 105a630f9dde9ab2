#include "kit/controls/SelectableText.h"

#include "kit/paint/FocusRing.h"
#include "kit/paint/Shapes.h"
#include "kit/text/TextLayout.h"
#include "theme/MurmelaTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace murmela {
namespace {
// How far down a line of a fixed height Qt sets its baseline.
constexpr qreal kFixedBaseline = 0.8;
}  // namespace

SelectableText::SelectableText(const QFont& font, const QColor& color, const QString& name, QWidget* parent)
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
  document()->setDocumentMargin(0.0);
  setFont(font);
  setContentsMargins(0, 0, 0, 0);
  viewport()->setAutoFillBackground(false);
  setPalette(selectableTextPalette(palette(), color));
  setAccessibleName(name);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, viewport(), [this] { viewport()->update(); });
}

void SelectableText::showLines(const QString& lines, const QString& whole) {
  whole_ = whole;
  setWordWrapMode(QTextOption::NoWrap);  // the lines come broken
  QTextOption centred = document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  document()->setDefaultTextOption(centred);
  // Walks the lines along the whole text: a break stands for the white
  // space it replaced (a real line break included), or for nothing; past a
  // cut the whole is not followed, and what is shown from there stands for
  // the rest of it.
  wholeAt_.resize(lines.size() + 1);
  qsizetype at = 0;
  bool following = true;
  for (qsizetype shown = 0; shown < lines.size(); ++shown) {
    wholeAt_[shown] = at;
    if (!following) continue;
    if (lines.at(shown) == QLatin1Char('\n')) {
      while (at < whole.size() && whole.at(at).isSpace() && whole.at(at) != QLatin1Char('\n')) ++at;
      if (at < whole.size() && whole.at(at) == QLatin1Char('\n')) ++at;
    } else if (at < whole.size() && whole.at(at) == lines.at(shown)) {
      ++at;
    } else {
      following = false;
    }
  }
  wholeAt_[lines.size()] = whole.size();
  setPlainText(lines);
}

void SelectableText::placeDocument(QPointF topLeft, QSizeF size) {
  // The widget stands on whole pixels, the document's origin at its top left.
  const QPoint corner(static_cast<int>(std::floor(topLeft.x())), static_cast<int>(std::floor(topLeft.y())));
  setGeometry(QRect(corner, QSize(static_cast<int>(std::ceil(topLeft.x() + size.width())) - corner.x(),
                                  static_cast<int>(std::ceil(topLeft.y() + size.height())) - corner.y())));
}

bool SelectableText::shows(const QString& lines, const QString& whole, QPointF topLeft, qreal width) const {
  return !wholeAt_.isEmpty() && whole_ == whole && placed_.topLeft() == topLeft && placed_.width() == width &&
         toPlainText() == lines;
}

QRectF SelectableText::place(const TextLayout& layout, const QString& whole, QPointF topLeft, qreal width) {
  // The same again changes nothing: the caret and a selection stay, and readers hear of no change.
  if (shows(layout.shownText(), whole, topLeft, width)) return placed_;
  showLines(layout.shownText(), whole);
  document()->setTextWidth(width);
  QTextDocument& text = *document();
  text.documentLayout()->documentSize();  // every line laid out, to read its leading
  // Each line is a block of a fixed height, in which Qt sets the line's
  // baseline four fifths down (less the font's leading): the heights are
  // chosen so that every baseline is the layout's, from the widget's top.
  const qreal widgetTop = std::floor(topLeft.y());
  qreal blockTop = 0.0;
  QTextCursor cursor(&text);
  QTextBlock block = text.begin();
  for (qsizetype i = 0; block.isValid() && i < layout.lines.size(); ++i, block = block.next()) {
    const qreal baseline = topLeft.y() + layout.lines.at(i).baseline - widgetTop;
    const qreal leading = std::max(0.0, block.layout()->lineAt(0).leading());
    // In Qt's fixed-point units (64 to a pixel), as it keeps them.
    const qreal height = std::round((baseline - blockTop + leading) / kFixedBaseline * 64.0) / 64.0;
    QTextBlockFormat format = block.blockFormat();
    format.setLineHeight(height, QTextBlockFormat::FixedHeight);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
    blockTop += height;
  }
  // As tall as the layout's box, or the document where it reaches further
  // (nothing to scroll).
  const qreal bottom = std::max(topLeft.y() + layout.height(), widgetTop + blockTop);
  placeDocument(QPointF(topLeft.x(), widgetTop), QSizeF(width, bottom - widgetTop));
  placed_ = QRectF(topLeft, QSizeF(width, layout.height()));
  return placed_;
}

QRectF SelectableText::place(const QString& lines, const QString& whole, QPointF topLeft, qreal width) {
  if (shows(lines, whole, topLeft, width)) return placed_;
  showLines(lines, whole);
  document()->setTextWidth(width);
  placed_ = QRectF(topLeft, QSizeF(width, std::ceil(document()->documentLayout()->documentSize().height())));
  placeDocument(topLeft, placed_.size());
  return placed_;
}

void SelectableText::showWrapped(const QString& whole, qreal padding) {
  whole_ = whole;
  wholeAt_.clear();
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QTextOption leading = document()->defaultTextOption();
  leading.setAlignment(Qt::AlignLeft);
  document()->setDefaultTextOption(leading);
  setPlainText(whole);
  document()->setDocumentMargin(padding);
  placed_ = QRectF();
}

qsizetype SelectableText::wholeOffset(int shownPosition) const {
  if (wholeAt_.isEmpty()) return std::clamp<qsizetype>(shownPosition, 0, whole_.size());
  return wholeAt_.at(std::clamp<qsizetype>(shownPosition, 0, wholeAt_.size() - 1));
}

int SelectableText::shownPosition(qsizetype wholeOffset) const {
  if (wholeAt_.isEmpty()) return static_cast<int>(std::clamp<qsizetype>(wholeOffset, 0, whole_.size()));
  // The last position shown that stands at or before it.
  const auto after = std::upper_bound(wholeAt_.cbegin(), wholeAt_.cend(), wholeOffset);
  return static_cast<int>(std::max<qsizetype>(0, after - wholeAt_.cbegin() - 1));
}

QList<SelectableText::DrawnLine> SelectableText::drawnLines() const {
  QList<DrawnLine> lines;
  const QPointF origin = QPointF(pos() + viewport()->pos()) - QPointF(0.0, verticalScrollBar()->value());
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QPointF blockTop = origin + document()->documentLayout()->blockBoundingRect(block).topLeft();
    for (int i = 0; i < block.layout()->lineCount(); ++i) {
      const QTextLine line = block.layout()->lineAt(i);
      const QRectF box = line.naturalTextRect().translated(blockTop);
      lines.append(
          {QRectF(box.left(), box.top(), box.width(), line.ascent() + line.descent()), box.top() + line.ascent()});
    }
  }
  return lines;
}

QString SelectableText::copiedText() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return {};
  const qsizetype start = wholeOffset(cursor.selectionStart());
  return whole_.mid(start, wholeOffset(cursor.selectionEnd()) - start);
}

QMimeData* SelectableText::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(copiedText());
  return data;
}

void SelectableText::paintFocusRing(QPainter& painter) const {
  const QRectF lines = placed_.isNull() ? QRectF(geometry()) : placed_;
  paintFocusRing(painter,
                 roundedRectPath(lines.adjusted(-kRingMargin, -kRingMargin, kRingMargin, kRingMargin), kRingRadius));
}

void SelectableText::paintFocusRing(QPainter& painter, const QPainterPath& box) const {
  if (hasFocus() && isVisible()) murmela::paintFocusRing(painter, box);
}

void SelectableText::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  if (parentWidget()) parentWidget()->update();
}

void SelectableText::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  if (parentWidget()) parentWidget()->update();
}

QRectF SelectableText::indicatorRect() const {
  const QScrollBar* bar = verticalScrollBar();
  if (bar->maximum() <= bar->minimum()) return {};
  const qreal track = viewport()->height() - 2.0 * kIndicatorInset;
  const qreal total = bar->maximum() - bar->minimum() + bar->pageStep();
  const qreal length = std::max(track * bar->pageStep() / total, 2.0 * kIndicatorWidth);
  const qreal offset = (track - length) * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
  return {viewport()->width() - kIndicatorInset - kIndicatorWidth, kIndicatorInset + offset, kIndicatorWidth, length};
}

void SelectableText::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  const QRectF indicator = indicatorRect();
  if (indicator.isEmpty()) return;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(capsulePath(indicator), withOpacity(MurmelaTheme::inkSoft, kIndicatorOpacity));
}

}  // namespace murmela
