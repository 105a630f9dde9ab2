/*
 * A read-only, selectable QPlainTextEdit whose scroll bars are never shown, which paints its own
 * thin scroll indicator over the viewport. The hidden vertical bar still tracks position and
 * range; its signals repaint the viewport, and indicatorRect() derives the indicator from the
 * bar's values on each paint. The file also supplies a monospaced system font at a given size.
 */
#include "sheets/ScrollingPlainText.h"

#include "kit/paint/Shapes.h"
#include "theme/FontFactory.h"
#include "theme/MurmelaTheme.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

namespace murmela {

QFont monospacedFont(qreal points) {
  // The system's fixed-pitch font, with the Monospace hint, resized to `points`.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  return FontFactory::resized(font, points);
}

ScrollingPlainText::ScrollingPlainText(const QFont& font, const QColor& color, qreal padding, QWidget* parent)
    : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFont(font);
  // The padding is the document margin, so it scrolls with the text rather than staying fixed.
  document()->setDocumentMargin(padding);
  setPalette(selectableTextPalette(palette(), color));
  viewport()->setAutoFillBackground(false);
  setBackgroundVisible(false);
  // The indicator depends on both value and range, so either change repaints the viewport.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, viewport(), [this] { viewport()->update(); });
}

QRectF ScrollingPlainText::indicatorRect() const {
  const QScrollBar* bar = verticalScrollBar();
  // When the text fits there is nothing to scroll; the empty rectangle makes paintEvent draw no
  // indicator.
  if (bar->maximum() <= bar->minimum()) return {};
  const qreal track = viewport()->height() - 2.0 * kIndicatorInset;
  const qreal total = bar->maximum() - bar->minimum() + bar->pageStep();
  // Length is the visible share of the track, at least twice the indicator's width. Example with
  // an inset of 4: a viewport 200 high gives a track of 192; range 0 to 300 with a page of 100
  // gives a total of 400 and a length of 48; value 150 puts the top 72 down the track.
  const qreal length = std::max(track * bar->pageStep() / total, 2.0 * kIndicatorWidth);
  const qreal offset = (track - length) * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
  return {viewport()->width() - kIndicatorInset - kIndicatorWidth, kIndicatorInset + offset, kIndicatorWidth, length};
}

void ScrollingPlainText::paintEvent(QPaintEvent* event) {
  // The base class paints the text first, so the indicator lies on top of it.
  QPlainTextEdit::paintEvent(event);
  const QRectF indicator = indicatorRect();
  if (indicator.isEmpty()) return;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(capsulePath(indicator), withOpacity(MurmelaTheme::inkSoft, kIndicatorOpacity));
}

}  // namespace murmela
