/*
 * Makes QFonts whose sizes are logical pixels rather than Qt points. Every maker ends in
 * resized(), which converts with the dpi from fontDpi(), and logicalSize() reverses that
 * conversion. font() takes a family from FontRegistry and turns off hinting; monospaced() and
 * emojiFont() start from the system fixed font or the emoji family instead.
 */
#include "theme/FontFactory.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace murmela::FontFactory {

int fontDpi() {
  // The rule QFont itself follows for a font with no paint device.
  if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
  // primaryScreen() needs a QGuiApplication, so a plain QCoreApplication fails the cast and falls
  // through to 100.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return qRound(screen->logicalDotsPerInchY());
  }
  return 100;
}

qreal logicalSize(const QFont& font) {
  // Pixel sizes are already logical pixels. At 96 dpi a 12-point Qt font gives 12 * 96 / 72 = 16.
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * fontDpi() / 72.0;
}

QFont resized(const QFont& font, qreal points) {
  QFont copy = font;
  // The 0.01 floor keeps a zero or negative request a positive size. At 96 dpi, 16 points becomes
  // 12.
  copy.setPointSizeF(std::max(points, 0.01) * 72.0 / fontDpi());
  return copy;
}

QFont font(Typeface typeface, qreal points, QFont::Weight weight, bool italic) {
  QFont result(FontRegistry::familyName(typeface));
  result.setWeight(weight);
  result.setItalic(italic);
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setStyleStrategy(QFont::PreferAntialias);
  result.setKerning(true);
  return resized(result, points);
}

QFont monospaced(qreal points) {
  QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  result.setStyleHint(QFont::Monospace);
  return resized(result, points);
}

QString emojiFamily() { return QStringLiteral("Noto Color Emoji"); }

QFont emojiFont(qreal points) {
  QFont result(emojiFamily());
  result.setHintingPreference(QFont::PreferNoHinting);
  return resized(result, points);
}

}  // namespace murmela::FontFactory
