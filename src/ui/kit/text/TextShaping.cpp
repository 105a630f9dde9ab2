/*
 * Counts every Qt text layout the kit makes, in an atomic counter that any thread may bump without
 * a lock.
 */
#include "kit/text/TextShaping.h"

#include <QTextLayout>

#include <atomic>

namespace murmela {
namespace {

std::atomic<quint64> layoutsMade{0};

}  // namespace

std::shared_ptr<QTextLayout> makeQtTextLayout(const QString& text, const QFont& font) {
  layoutsMade.fetch_add(1, std::memory_order_relaxed);
  return std::make_shared<QTextLayout>(text, font);
}

quint64 textLayoutsMade() { return layoutsMade.load(std::memory_order_relaxed); }

}  // namespace murmela
