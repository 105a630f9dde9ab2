#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QTextLayout;

namespace murmela {

// The one maker of the kit's Qt text layouts: a paragraph, a fit's trial, an
// elision's cut and the probe of what the fonts set are all made here, so
// that what the screens pay to shape their text is counted in one place.
// The layout comes back unlaid (no lines yet), in `font`.
std::shared_ptr<QTextLayout> makeQtTextLayout(const QString& text, const QFont& font);

// How many Qt text layouts the kit has made in this process.
quint64 textLayoutsMade();

}  // namespace murmela
