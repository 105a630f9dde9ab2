#pragma once

#include <QFont>
#include <QString>

namespace murmela {

// Qt sets a stretch in a script that no installed font can shape
// (Devanagari on a system without a Devanagari font) in a placeholder
// engine whose boxes are hairlines that a scaled painter thins to nothing:
// the stretch, with the blanks and digits it takes in, comes out blank.
// Such characters are set instead as a noncharacter, which no font holds
// and every font draws as its own missing-glyph box (one for each
// character, as a grapheme cluster), while the rest of the text keeps its
// fonts. Each UTF-16 unit is replaced by one unit, so positions in the text
// stay those of the original.
//
// Replaces, in `text`, the characters of every script that neither `font`
// nor what it falls back to can set; returns whether any was replaced.
bool boxUnsetScripts(QString& text, const QFont& font);

}  // namespace murmela
