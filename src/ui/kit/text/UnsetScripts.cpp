#include "kit/text/UnsetScripts.h"

#include "common/UnicodeText.h"
#include "kit/text/TextShaping.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>

namespace murmela {
namespace {

constexpr char16_t kNoncharacter = 0xFDD0;  // in no font: drawn as the font's missing-glyph box
constexpr char16_t kWordJoiner = 0x2060;    // takes no room

// Whether Qt sets a character of this script in a font: shaped once, by a
// sample, for each font and script met. The placeholder engine is the one
// that claims to hold a noncharacter.
class SetScripts {
 public:
  bool isSet(const QFont& font, QChar::Script script, char32_t sample) {
    const Key key{font.family(), font.weight(), font.italic(), script};
    const QMutexLocker lock(&mutex_);
    if (const auto found = set_.constFind(key); found != set_.cend()) return *found;
    const std::shared_ptr<QTextLayout> probe = makeQtTextLayout(QString::fromUcs4(&sample, 1), font);
    probe->beginLayout();
    probe->createLine();
    probe->endLayout();
    bool set = true;
    for (const QGlyphRun& run : probe->glyphRuns())
      if (run.rawFont().supportsCharacter(char32_t{kNoncharacter})) set = false;
    set_.insert(key, set);
    return set;
  }

 private:
  struct Key {
    QString family;
    int weight = 0;
    bool italic = false;
    QChar::Script script = QChar::Script_Unknown;
    friend bool operator==(const Key&, const Key&) = default;
    friend size_t qHash(const Key& key, size_t seed = 0) {
      return qHashMulti(seed, key.family, key.weight, key.italic, static_cast<int>(key.script));
    }
  };
  QMutex mutex_;
  QHash<Key, bool> set_;
};

SetScripts& setScripts() {
  static SetScripts scripts;
  return scripts;
}

// A script whose characters Qt sets by themselves (not those that take the
// script of the text around them).
bool ownScript(QChar::Script script) {
  return script != QChar::Script_Common && script != QChar::Script_Inherited && script != QChar::Script_Unknown;
}

}  // namespace

bool boxUnsetScripts(QString& text, const QFont& font) {
  const QString& read = text;  // read without a copy; written only where replaced
  // Which units are of a script Qt does not set in any font (the scripts
  // met, each asked about once).
  QList<std::pair<QChar::Script, bool>> scripts;
  QList<bool> unset;
  for (qsizetype i = 0; i < read.size(); ++i) {
    if (read[i].unicode() < 0x80) continue;
    const bool pair = read[i].isHighSurrogate() && i + 1 < read.size() && read[i + 1].isLowSurrogate();
    const char32_t codePoint = pair ? QChar::surrogateToUcs4(read[i], read[i + 1]) : read[i].unicode();
    const QChar::Script script = QChar::script(codePoint);
    if (ownScript(script)) {
      auto known = std::find_if(scripts.begin(), scripts.end(), [script](const auto& s) { return s.first == script; });
      if (known == scripts.end()) {
        scripts.append({script, setScripts().isSet(font, script, codePoint)});
        known = scripts.end() - 1;
      }
      if (!known->second) {
        unset.resize(read.size(), false);
        unset[i] = true;
      }
    }
    i += pair ? 1 : 0;
  }
  if (unset.isEmpty()) return false;
  // One box for each character (grapheme cluster) that holds such a unit;
  // its other units take no room.
  const QList<qsizetype> bounds = UnicodeText::graphemeBoundaries(read);
  for (qsizetype k = 0; k + 1 < bounds.size(); ++k) {
    const qsizetype from = bounds[k];
    const qsizetype to = bounds[k + 1];
    if (std::none_of(unset.cbegin() + from, unset.cbegin() + to, [](bool u) { return u; })) continue;
    text[from] = QChar(kNoncharacter);
    for (qsizetype i = from + 1; i < to; ++i) text[i] = QChar(kWordJoiner);
  }
  return true;
}

}  // namespace murmela
