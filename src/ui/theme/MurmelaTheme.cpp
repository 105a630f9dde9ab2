/*
 * Maps an intensity to a heat ramp step, and derives translucent colours and a selection palette
 * from the fixed theme colours.
 */
#include "theme/MurmelaTheme.h"

#include <algorithm>
#include <cmath>

namespace murmela {

int MurmelaTheme::heatIndex(double t) {
  if (std::isnan(t)) return 0;
  const double scaled = 6.0 * t;
  if (scaled <= 0.0) return 0;
  if (scaled >= 5.0) return 5;
  // Truncation picks the step: t = 0.5 gives 3.0, so step 3. Any t from 5/6 up gives step 5.
  return static_cast<int>(scaled);
}

QColor withOpacity(const QColor& color, qreal opacity) {
  QColor result = color;
  // Scales the existing alpha rather than replacing it, so a colour already at alpha 0.5 drawn at
  // 0.5 ends at 0.25.
  result.setAlphaF(static_cast<float>(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
  return result;
}

QPalette selectableTextPalette(QPalette palette, const QColor& text) {
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Highlight, withOpacity(MurmelaTheme::sage, 0.45));
  palette.setColor(QPalette::HighlightedText, text);
  return palette;
}

}  // namespace murmela
